#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class QFile;

// The process-wide diagnostic log. Every line goes to the debug output (category velmora.log); once
// file logging is on (the program's diagnostic mode), it is also appended, with the date and time,
// to "velmora.log" in the home folder. Play events go to the table logging_data.
//
// Thread: any thread may call every member; each line's open-write-close runs under the log's own
// mutex, so lines of different threads never mix.
class Log
{
public:
    // Results of writeToFile.
    enum Result {
        RestartFailed = 0, // the old file could not be removed; nothing written
        OpenFailed = 1, // the file could not be opened for appending; nothing written
        WriteFailed = 2, // the file reported an error after the line was handed to it
        Written = 3 // written and flushed, or file logging is off
    };

    // Stays lazy and lasts to the process's end: lines come from any thread, before the
    // application object is built (the settings' check) and after it went (threads ending).
    static Log *instance();

    // Whether the installation's mode (ini player/modus) asks for the file log: "DEBUG" or
    // "debug", nothing else.
    static bool modusWantsFileLog(const QString &modus);

    // Switches file logging on for the rest of the run.
    void writeToFileEnabled();
    bool isFileLoggingOn() const { return m_fileLogging.load(); }
    // The file the lines go to: the home folder + "velmora.log".
    static QString logFilePath();

    // Writes one line. `restart` removes an existing file first. Control characters in `text`
    // are written escaped (escaped()), so whatever it holds stays on its one line.
    int writeToFile(const QString &text, bool restart = false);

    // Text from outside (a name, an address, an answer) as a log shows it: line breaks, tabs
    // and every other control character or line separator as an escape ("\n", "\r", "\t",
    // "\x1b", "\u2028"); everything else as it stands.
    static QString escaped(const QString &text);

    // Records that the user started playing `name`, on the calling thread's connection.
    void logData(const QString &name);

private:
    Log();
    ~Log();

    std::unique_ptr<QFile> m_file;
    std::atomic<bool> m_fileLogging {false};
    QMutex m_mutex;
};
