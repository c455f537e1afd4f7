#pragma once

#include <QString>

// What the podcast records ask of the user: the question before unsubscribing and the short
// notices after it. The browse screen installs its popups here; until then (and in tests) the
// default answers "cancel" to every question and only logs the notices, so nothing is ever
// removed without a user's yes.
//
// Thread: GUI thread only.
class PodcastQuestions
{
public:
    // The answers of the unsubscribe question, in the order its buttons show.
    enum UnsubscribeAnswer {
        KeepFiles = 0, // "TEXT_POPUP_NEIN": unsubscribe, keep the downloaded files
        DeleteFiles = 1, // "TEXT_POPUP_JA": unsubscribe and remove the downloaded files
        CancelUnsubscribe = 2, // "TEXT_POPUP_CANCEL": nothing changes
    };

    PodcastQuestions() = default;
    virtual ~PodcastQuestions();
    PodcastQuestions(const PodcastQuestions &) = delete;
    PodcastQuestions &operator=(const PodcastQuestions &) = delete;

    // Asks whether to unsubscribe; blocks until answered. Texts are translated already.
    virtual UnsubscribeAnswer askUnsubscribe(const QString &title, const QString &text);
    // A notice that closes itself after three seconds.
    virtual void showNotice(const QString &title, const QString &text);

    // The installed questions, or the default when none is installed. A port: the application
    // object's hosts install the program's popups; nothing is made here.
    static PodcastQuestions *instance();
    // Installs `questions` (the caller keeps ownership); null brings the default back.
    static void install(PodcastQuestions *questions);
};
