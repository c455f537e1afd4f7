/*
 * Routes podcast questions and notices to the installed object, or to a static default while the
 * pointer is null. The destructor does not clear that pointer, so install() must replace it before
 * an installed object is destroyed.
 */
#include "recording/PodcastQuestions.h"

#include "core/LogCategories.h"

#include <QtDebug>

namespace
{
PodcastQuestions *g_installed = nullptr;
} // namespace

PodcastQuestions::~PodcastQuestions() = default;

PodcastQuestions::UnsubscribeAnswer PodcastQuestions::askUnsubscribe(
    const QString &title, const QString &)
{
    qCDebug(lcRecording) << "podcast question without an answerer, cancelled:" << title;
    return CancelUnsubscribe;
}

void PodcastQuestions::showNotice(const QString &title, const QString &text)
{
    qCDebug(lcRecording) << "podcast notice:" << title << text;
}

PodcastQuestions *PodcastQuestions::instance()
{
    static PodcastQuestions fallback;
    return g_installed ? g_installed : &fallback;
}

void PodcastQuestions::install(PodcastQuestions *questions)
{
    g_installed = questions;
}
