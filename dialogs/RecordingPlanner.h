#pragma once

#include <QCoreApplication>
#include <QPointer>

class PlayerPopup;
class QWidget;
class cSendung;

// The one rule that plans a recording locally or orders it in the cloud, asking the user while
// the settings leave it open: cloud when "record in cloud" and "use cloud" are set and the
// account is connected; else locally when the question was answered for good; else ask.
//
// The question is answered in one of two forms. Connected (row menu, manual timer): the call
// returns at once, the popup's answers drive a one-shot action object that is the popup's child.
// Waiting (detail page): the call waits for the answer. In both forms a question closed without
// an answer is a cancel: nothing is planned.
//
// Thread: GUI thread only.
class RecordingPlanner
{
    Q_DECLARE_TR_FUNCTIONS(RecordingPlanner)

public:
    enum class Form { Connected, Waiting };
    enum class Outcome {
        Cloud, // DoCloudRecording() was called
        Local, // DoRecording() was called
        Asked, // connected form: the question is open
        Cancelled // waiting form: closed without an answer, or the item went meanwhile
    };
    enum class Decision { Cloud, Local, Ask };

    static constexpr int QuestionSeconds = 3;

    // What the settings and the account decide now, without acting.
    static Decision decide();
    // Applies the rule to `item` (borrowed from the store's cache); the question lies over
    // `popupParent`.
    static Outcome plan(cSendung *item, Form form, QWidget *popupParent);

    // The question of the connected form last opened, while it is open (tests).
    static PlayerPopup *openQuestion();

private:
    static PlayerPopup *ask(QWidget *popupParent, bool waiting);
};
