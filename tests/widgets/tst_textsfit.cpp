#include "RecordingShellLink.h"
#include "StoreInstance.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "browse/models/FilterManager.h"
#include "shell/CatalogueTranslator.h"
#include "skin_interface/SkinLibrary.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QFile>
#include <QRegularExpression>

using namespace velmora::test;

namespace
{

// The keys of the German catalogue that match `pattern`.
QStringList catalogueKeys(const QString &pattern)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/i18n/vlplayer_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression source(QStringLiteral("<source>(%1)</source>").arg(pattern));
    QStringList keys;
    for (auto it = source.globalMatch(text); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

// The German text as the window shows it: with the program's name in its place.
QString translated(const QString &key)
{
    return QCoreApplication::translate("velmora", key.toUtf8().constData())
        .replace(QStringLiteral("##player##"), QStringLiteral("velmora-Player"));
}

class TitleDialog : public PopupWidget
{
public:
    TitleDialog(QWidget *parent, const QString &title)
        : PopupWidget(parent)
        , m_titleText(title)
    {
    }
    QString getHeaderText() override { return m_titleText; }

private:
    QString m_titleText;
};

} // namespace

// Every title, message text and answer of the German catalogue, and every first-steps page and
// empty-list note, drawn with the shipped skin's fonts in the label that shows it, fits there
// whole: wrapped, or shrunk within the label's limits where it must be. The texts of the
// window's screens, panes, row panels, pages and dialogs are checked in the real window
// (shell_realwindow_look).
class TextsFitTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        QCOMPARE(
            m_library.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/orvikSkin")), QString());
        QVERIFY(CatalogueTranslator::installCatalogue(
            QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"), this));
    }
    void init()
    {
        setUp();
        kit->load(m_library.hooks());
        host->window->resize(800, 600);
        m_link = std::make_unique<RecordingShellLink>();
        m_link->main = host->widget();
    }
    void cleanup()
    {
        m_link.reset();
        tearDown();
    }

    void messageTitlesFit();
    void messageTextsFit_data();
    void messageTextsFit();
    void hintTextsFit();
    void dialogTitlesShowWhole();
    void questionAnswersFit();

private:
    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<RecordingShellLink> m_link;
    SkinLibrary m_library;
};

void TextsFitTest::messageTitlesFit()
{
    const QStringList keys = catalogueKeys(QStringLiteral("TEXT_POPUP_[A-Z0-9_]*_TITE?LE?"));
    QVERIFY(keys.size() > 50);
    QStringList cut, sunk;
    QList<int> baseLines;
    for (const QString &key : keys) {
        auto *popup = new PlayerPopup(translated(key), QString(), PopupNotice, host->widget(), 0);
        Label *title = popup->titleLabel();
        if (!title->textFits())
            cut << key + QStringLiteral(" \"") + translated(key) + QLatin1Char('"');
        // Every title's last line stands on one base line, clear of the message below: a title
        // drawn smaller does not sink onto it.
        const int baseLine = title->geometry().bottom() + 1 - QFontMetrics(title->font()).descent();
        if (baseLines.isEmpty() || baseLines.first() != baseLine)
            baseLines << baseLine;
        if (baseLine >= popup->textLabel()->y())
            sunk << key + QStringLiteral(" \"") + translated(key) + QLatin1Char('"');
        if (key == QLatin1String("TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TITEL")) {
            QTest::qWait(700); // the fade in
            grabWidget(popup, QStringLiteral("long"));
        }
        delete popup;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    QCOMPARE(baseLines.size(), 1);
    QVERIFY2(sunk.isEmpty(), qPrintable(sunk.join(QStringLiteral(", "))));
}

void TextsFitTest::messageTextsFit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("answers");
    QTest::newRow("notice") << int(PopupNotice) << 0;
    QTest::newRow("question") << int(PopupQuestion) << 2;
}

// Every message text of the German catalogue, under a title and above the answers a question
// adds, shows whole in the message popup: wrapped, and drawn smaller where it must be.
void TextsFitTest::messageTextsFit()
{
    QFETCH(int, type);
    QFETCH(int, answers);
    const QStringList keys = catalogueKeys(QStringLiteral("TEXT_POPUP_[A-Z0-9_]*_TEXT"));
    QVERIFY(keys.size() > 50);
    QStringList cut;
    for (const QString &key : keys) {
        auto *popup = new PlayerPopup(translated(QStringLiteral("TEXT_POPUP_CLOSE_TITEL")),
            translated(key), type, host->widget(), 0);
        for (int i = 0; i < answers; ++i)
            popup->addWarningButton(i,
                translated(
                    i ? QStringLiteral("TEXT_POPUP_NEIN") : QStringLiteral("TEXT_POPUP_JA")));
        QCoreApplication::processEvents();
        Label *body = popup->textLabel();
        const QRect answerRow = popup->answers().isEmpty()
            ? QRect()
            : QRect(popup->answers().first()->mapTo(popup, QPoint()),
                  popup->answers().first()->size());
        if (!body->textFits())
            cut << key + QStringLiteral(" \"") + translated(key) + QLatin1Char('"');
        else if (answerRow.isValid() && body->geometry().intersects(answerRow))
            cut << key + QStringLiteral(" runs into the answers");
        else if (!popup->rect().contains(body->geometry()))
            cut << key + QStringLiteral(" runs out of the popup");
        if (key == QLatin1String("TEXT_POPUP_CLOSE_TEXT")) {
            QTest::qWait(700); // the fade in
            grabWidget(popup, QStringLiteral("close"));
        }
        delete popup;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(",\n"))));
}

// The first-steps pages and the empty-list notes of every list group show their texts whole.
void TextsFitTest::hintTextsFit()
{
    QStringList cut;
    for (int group = 0; group <= FilterManager::WebsearchBroadcastGroup; ++group) {
        const auto g = FilterManager::Group(group);
        if (!FirstHelpPopup::textFor(g).isEmpty()) {
            auto *help = new FirstHelpPopup(g, host->widget());
            help->show();
            QTest::qWait(FirstHelpPopup::ResizeDelayMs + 100);
            for (Label *label : {help->titleLabel(), help->bodyLabel()})
                if (label && !label->textFits())
                    cut << QStringLiteral("first steps %1: %2").arg(group).arg(label->text());
            delete help;
        }
        if (!LeereListPopup::textFor(g).isEmpty()) {
            auto *note = new LeereListPopup(g, host->widget());
            note->show();
            QCoreApplication::processEvents();
            if (!note->textLabel()->textFits())
                cut << QStringLiteral("empty list %1: %2")
                           .arg(group)
                           .arg(note->textLabel()->text());
            delete note;
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(",\n"))));
}

// A dialog title is shrunk before it is cut; one still too long is cut after a whole word.
void TextsFitTest::dialogTitlesShowWhole()
{
    const QStringList keys = catalogueKeys(QStringLiteral("TEXT_POPUP_[A-Z0-9_]*_TITE?LE?"));
    QStringList cut;
    for (const QString &key : keys) {
        const QString title = translated(key);
        auto *dialog = new TitleDialog(host->widget(), title);
        dialog->init();
        const QString shown = dialog->titleLabel()->text();
        if (!dialog->titleLabel()->textFits())
            cut << key + QStringLiteral(" overflows");
        else if (shown.endsWith(QChar(0x2026)) &&
            !title.toUpper().startsWith(shown.chopped(1) + QLatin1Char(' ')) &&
            !title.startsWith(shown.chopped(1) + QLatin1Char(' ')))
            cut << key + QStringLiteral(" cut inside a word: ") + shown;
        delete dialog;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

// The longest answers the program gives a question, side by side in its answer row.
void TextsFitTest::questionAnswersFit()
{
    const QList<QStringList> rows = {
        {"TEXT_POPUP_RECON", "TEXT_POPUP_RECSTOP"},
    };
    for (const QStringList &keys : rows) {
        for (const QString &key : keys)
            QVERIFY2(translated(key) != key, qPrintable(key + " has no German text"));
        auto *popup =
            new PlayerPopup(QStringLiteral("Frage"), QString(), PopupQuestion, host->widget(), 0);
        int value = 0;
        for (const QString &key : keys)
            popup->addWarningButton(value++, translated(key));
        popup->show();
        QTest::qWait(50);
        grabWidget(popup, keys.join(QLatin1Char('+')));
        for (Label *answer : popup->answers()) {
            QVERIFY2(answer->textFits(), qPrintable(answer->text()));
            QVERIFY2(answer->geometry().width() >= answer->sizeHint().width(),
                qPrintable(answer->text()));
        }
        delete popup;
    }
}

VELMORA_TEST_MAIN(TextsFitTest)
#include "tst_textsfit.moc"
