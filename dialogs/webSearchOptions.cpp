/*
 * Displays the stored broadcast search and turns it into a wish list. The texts come from the
 * settings that web_search writes, and websearchChanged makes the panel read them again. Keeping a
 * search combines those settings with the current filter model's pending text and genre, passes
 * the result to WishListStore and reports the outcome in a popup.
 */
#include "dialogs/webSearchOptions.h"

#include "browse/models/AbstractFilterModel.h"
#include "browse/models/BroadcastWebsearchFilterModel.h"
#include "browse/models/FilterManager.h"
#include "dialogs/BrowsePopupParent.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/WishListStore.h"
#include "dialogs/web_search.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"

namespace
{

constexpr int kStoredNoticeSeconds = 8;

// The genre the search results' own filter tree narrows them to: the first top-level entry of
// the web-search filter model; any other model narrows nothing.
int searchResultGenre(AbstractFilterModel *model)
{
    auto *results = qobject_cast<BroadcastWebsearchFilterModel *>(model);
    return results ? results->getCurrentGenre() : -1;
}

// Holds the replaceable genre rule, set to the default on first use. It is returned by reference
// so that setFilterGenre() can assign to it.
webSearchOptions::FilterGenre &filterGenre()
{
    static webSearchOptions::FilterGenre genre = searchResultGenre;
    return genre;
}

Label *panelLabel(int font, const QString &text, const QRect &place, QWidget *parent)
{
    auto *label = new Label(font, text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(place);
    return label;
}

} // namespace

void webSearchOptions::setFilterGenre(FilterGenre genre)
{
    // Calling an empty std::function throws, so an empty argument is replaced by the default here
    // and OnSucheSpeichern() can call the rule unchecked.
    filterGenre() = genre ? std::move(genre) : FilterGenre(searchResultGenre);
}

webSearchOptions::webSearchOptions(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(115, 100);
    m_title = panelLabel(47, tr("Ihre Suche"), QRect(0, 5, 105, 15), this);
    m_keyword = panelLabel(46, QString(), QRect(0, 21, 105, 15), this);
    m_genre = panelLabel(46, QString(), QRect(0, 35, 105, 15), this);
    for (Label *label : {m_title, m_keyword, m_genre})
        label->setFocusPolicy(Qt::NoFocus);
    m_searchAgain = panelLabel(5, tr("Erneut suchen"), QRect(0, 60, 105, 20), this);
    m_keep = panelLabel(5, tr("Dauerhaft suchen"), QRect(0, 80, 105, 20), this);
    for (Label *link : {m_searchAgain, m_keep}) {
        link->setHoverEnabled(true);
        link->setHandCursor(true);
    }
    // The first fill is done by hand, as the signal reports only later searches.
    OnStatusChanged();
    connect(m_keep, &Label::clicked, this, &webSearchOptions::OnSucheSpeichern);
    connect(m_searchAgain, &Label::clicked, this, &webSearchOptions::OnErneutSuchen);
    connect(Database::instance(), &Database::websearchChanged, this,
        &webSearchOptions::OnStatusChanged);
}

// A mouse event counts as accepted unless a handler ignores it. QWidget's own handler would ignore
// it and pass it to the parent.
void webSearchOptions::mousePressEvent(QMouseEvent *)
{
    // Taken here: a press beside the links goes no further.
}

void webSearchOptions::OnStatusChanged()
{
    Database *db = Database::instance();
    // web_search::finish() writes the settings before it emits websearchChanged, so keyword and
    // genre read here belong to the same search.
    const QString keyword = db->GetDBSettings(QStringLiteral("WebSearch_stichwort"), false);
    m_keyword->setText(keyword.isEmpty() ? tr("Stichwort: ---") : keyword);
    const QString genre = db->GetDBSettings(QStringLiteral("WebSearch_genre"), false);
    m_genre->setText(genre.isEmpty() ? tr("Genre: ---") : genre);
}

void webSearchOptions::OnErneutSuchen()
{
    // A dialog that is already open is left as it is, including one whose search is running.
    web_search::instance();
}

QWidget *webSearchOptions::noticeParent()
{
    return BrowsePopupParent::widget(window());
}

void webSearchOptions::failureNotice(const QString &text)
{
    new PlayerPopup(
        tr("Neue Suche Erstellt"), text, PopupFailure, noticeParent(), DialogLook::NoticeSeconds);
}

void webSearchOptions::OnSucheSpeichern()
{
    Database *db = Database::instance();
    QString searchText;
    int narrowedGenre = -1;
    // Without a current model nothing is added to the keyword and the stored genre applies.
    if (AbstractFilterModel *model = FilterManager::instance()->currentModel()) {
        searchText = model->pendingSearchString();
        narrowedGenre = filterGenre()(model);
    }
    QString keyword = db->GetDBSettings(QStringLiteral("WebSearch_stichwort"), false);
    // A stored "Krimi" with "Berlin" typed into the filter becomes "Krimi Berlin".
    if (!searchText.isEmpty())
        keyword += QLatin1Char(' ') + searchText;
    // A narrowed genre of 5 wins over a stored 12, while -1 falls back to the 12. A narrowed 0
    // also wins and counts as no genre in the check below. An empty setting converts to 0.
    const int genre = narrowedGenre >= 0
        ? narrowedGenre
        : db->GetDBSettings(QStringLiteral("WebSearch_genreId"), false).toInt();

    // Neither keyword nor genre would match the whole guide.
    if (keyword.isEmpty() && genre <= 0) {
        failureNotice(tr("Wunschliste konnte nicht gespeichert werden."));
        return;
    }
    const WishListStore::Result result = WishListStore::create(keyword, genre);
    // A duplicate gets its own notice, apart from the general failure, since the user can see from
    // it that nothing more needs to be done.
    if (result == WishListStore::Result::Duplicate) {
        failureNotice(tr("Diese Wunschliste existiert bereits."));
        return;
    }
    if (result == WishListStore::Result::Failed) {
        DialogNotices::generalFailure(noticeParent());
        return;
    }
    new PlayerPopupBig(tr("Neue Suche Erstellt"),
        tr("Deine Suche wurde als Wunschliste hinterlegt.\n\nUnter 'Mein Programm' findest du "
           "die passenden Sendungen. Unter 'Wunschlisten' kannst du die Suche wieder entfernen."),
        PopupNotice, noticeParent(), kStoredNoticeSeconds);
}
