/*
 * Puts the form controls into their normal, error, disabled and focused looks and compares the
 * resulting style sheet, palette colour or pixels. In the style sheet tests a row lists calls as
 * words, which are replayed in order on a fresh control, so the expected text is what the last
 * call leaves behind. Expected font colours are read from the synthetic skin through colourName()
 * rather than written out. Where the focus matters, the control sits in the host window, which is
 * activated first; many of the others have no parent.
 */
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/CheckBox.h"
#include "widgets/ComboBox.h"
#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/MultiTextEdit.h"
#include "widgets/RadioButton.h"
#include "widgets/SkinStyleText.h"

#include <QAbstractItemView>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Clearing an error leaves the combo box and the radio button on font 34, even when they began
// with another. The colour of font 35 marks an error in both, while LineEdit uses a fixed #cc0000.
constexpr int kForm = 34;
constexpr int kError = 35;

// Status 4 selects the disabled colour; other values give the normal one. It is the status that a
// disabled LineEdit's own font reports.
QString colourName(int fontId, int status = 0)
{
    const font_beschreibung d = SyntheticSkin::font(fontId);
    return (status == 4 ? d.colorDisabled : d.colorNormal).name();
}

const QString kComboSkin = QStringLiteral("QComboBox::drop-down { width: 19px; }");
const QString kScrollSkin = QStringLiteral("QScrollBar:vertical { width: 9px; }");
// Sheets are compared as exact text, so spaces and semicolons in the expected strings count.
const QString kGray = QStringLiteral("QLineEdit{ border: 1px solid gray; }");

} // namespace

class FieldsTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void skinStyleTextEndsAtZeroByte()
    {
        QCOMPARE(SkinStyleText::read(":/combobox_style"), kComboSkin);
        QCOMPARE(SkinStyleText::read(":/no_such_style"), QString());
    }

    void lineEditStyleAfterEachCall_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("new") << QStringList() << kGray;
        QTest::newRow("error") << QStringList {"error"}
                               << "QLineEdit{ border: 1px solid #cc0000; }";
        QTest::newRow("error cleared") << QStringList {"error", "clear"} << kGray;
        QTest::newRow("folder") << QStringList {"folder"}
                                << "QLineEdit{ border: 1px solid gray; padding-right: 23px }";
        // Clearing an error writes the whole sheet anew. That also drops the folder padding of
        // 23px, even though no error was set.
        QTest::newRow("folder then clear") << QStringList {"folder", "clear"} << kGray;
        // Switching the folder look off writes no sheet, so the red border of the earlier error
        // stays.
        QTest::newRow("folder off changes nothing")
            << QStringList {"error", "not folder"} << "QLineEdit{ border: 1px solid #cc0000; }";
        QTest::newRow("disabled") << QStringList {"disable"}
                                  << "QLineEdit{ border: 1px solid " + colourName(kForm, 4) + "; }";
        QTest::newRow("enabled again") << QStringList {"folder", "disable", "enable"} << kGray;
    }
    void lineEditStyleAfterEachCall()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, sheet);
        LineEdit edit(kForm, QStringLiteral("text"), nullptr);
        // A word that matches no branch falls through to setEnabled() and disables the field, so a
        // new kind of call needs a branch of its own.
        for (const QString &call : calls) {
            if (call == "error")
                edit.isErrorText(true);
            else if (call == "clear")
                edit.isErrorText(false);
            else if (call == "folder")
                edit.setIsFolderLineEdit(true);
            else if (call == "not folder")
                edit.setIsFolderLineEdit(false);
            else
                edit.setEnabled(call == "enable");
        }
        QCOMPARE(edit.styleSheet(), sheet);
    }

    void lineEditColoursFollowEnabledState()
    {
        LineEdit edit(kForm, QString(), nullptr);
        QVERIFY(!edit.hasFrame());
        QCOMPARE(edit.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(textColour(&edit, QPalette::Text).name(), colourName(kForm));
        edit.setEnabled(false);
        QCOMPARE(edit.ownFont()->status(), 4);
        QCOMPARE(textColour(&edit, QPalette::Text).name(), colourName(kForm, 4));
        QCOMPARE(textColour(&edit, QPalette::WindowText).name(), colourName(kForm, 4));
        edit.setEnabled(true);
        QCOMPARE(edit.ownFont()->status(), 0);
        QCOMPARE(textColour(&edit, QPalette::Text).name(), colourName(kForm));
    }

    void lineEditErrorFlashClearsItself()
    {
        LineEdit edit(kForm, QString(), nullptr);
        edit.showErrorSignal();
        QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit{ border: 1px solid #cc0000; }"));
        // Polling runs the event loop, which lets the control return to its gray border by itself
        // within two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(edit.styleSheet(), kGray, 2000);
    }

    void lineEditHint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("hintShown");
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("one character") << "i" << false << false;
        QTest::newRow("focused") << QString() << true << false;
    }
    void lineEditHint()
    {
        QFETCH(QString, typed);
        QFETCH(bool, focused);
        QFETCH(bool, hintShown);
        auto *edit = new LineEdit(kForm, QString(), host->widget());
        edit->hintText = QStringLiteral("HHHHHHHHHHHH");
        edit->setGeometry(10, 10, 250, 26);
        edit->show();
        if (!typed.isEmpty())
            QTest::keyClicks(edit, typed);
        if (focused) {
            host->window->activateWindow();
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
        } else {
            edit->clearFocus();
        }
        // Right of the first few pixels only the hint can draw in the font's colour.
        const QImage image = grabWidget(edit).copy(30, 0, 220, 26);
        QCOMPARE(hasColour(image, SyntheticSkin::font(kForm).colorNormal), hintShown);
        // Qt's own placeholder is not used: it would stay while focused.
        QVERIFY(edit->placeholderText().isEmpty());
    }

    void lineEditSignals()
    {
        auto *edit = new LineEdit(kForm, QString(), host->widget());
        edit->show();
        QSignalSpy resized(edit, &LineEdit::resized);
        QSignalSpy focusOut(edit, &LineEdit::focusOut);
        edit->resize(120, 30);
        QVERIFY(resized.count() >= 1);
        host->window->activateWindow();
        edit->setFocus();
        // The focus must really have arrived, or clearFocus() would have nothing to take away and
        // no focusOut would follow. The signal is then checked without waiting.
        QTRY_VERIFY(edit->hasFocus());
        edit->clearFocus();
        QCOMPARE(focusOut.count(), 1);
    }

    void comboBoxStyleAfterEachCall_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("sheet");
        // Rules for the drop-down list in the normal colour of font 34. They stay the same when an
        // error is set on an enabled box, where only the border changes.
        const QString list34 = "QAbstractItemView { color: " + colourName(kForm) +
            "; border: 1px solid gray; background: white; }";
        QTest::newRow("new, font 34")
            << QStringList()
            << kComboSkin + "QComboBox { border: 1px solid gray; padding-left: 5px; }" + list34;
        QTest::newRow("error") << QStringList {"error"}
                               << kComboSkin + "QComboBox { border: 1px solid " +
                colourName(kError) + "; padding-left: 5px; }" + list34;
        QTest::newRow("error cleared")
            << QStringList {"error", "clear"}
            << kComboSkin + "QComboBox { border: 1px solid gray; padding-left: 5px; }" + list34;
        // setEnabled() spaces its text differently from isErrorText(), with two blanks before
        // padding-left and none before the brace. The exact comparison depends on that.
        QTest::newRow("disabled") << QStringList {"disable"}
                                  << kComboSkin + "QComboBox { border: 1px solid " +
                colourName(kForm, 4) + ";  padding-left: 5px;}" +
                "QAbstractItemView { color: " + colourName(kForm, 4) +
                "; border: 1px solid gray; background: white; }";
        // Enabling a box that was never disabled still rewrites the sheet: the list text turns
        // from the font's normal colour to plain gray.
        QTest::newRow("enabled lists in gray")
            << QStringList {"enable"}
            << kComboSkin + "QComboBox { border: 1px solid gray;  padding-left: 5px;}" +
                "QAbstractItemView { color: gray; border: 1px solid gray; background: white; }";
        // The disabled state carries over to the error look. The border takes the disabled colour
        // of font 35, and the list keeps the disabled colour of font 34.
        QTest::newRow("error while disabled")
            << QStringList {"disable", "error"}
            << kComboSkin + "QComboBox { border: 1px solid " + colourName(kError, 4) +
                "; padding-left: 5px; }" + "QAbstractItemView { color: " + colourName(kForm, 4) +
                "; border: 1px solid gray; background: white; }";
    }
    void comboBoxStyleAfterEachCall()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, sheet);
        ComboBox box(kForm, nullptr);
        for (const QString &call : calls) {
            if (call == "error")
                box.isErrorText(true);
            else if (call == "clear")
                box.isErrorText(false);
            else
                box.setEnabled(call == "enable");
        }
        QCOMPARE(box.styleSheet(), sheet);
    }

    void comboBoxErrorLookKeepsFormFont()
    {
        // Starts with font 12 so that a change of font can be seen. Setting an error moves the box
        // to font 34, not 35, and clearing it does not bring font 12 back.
        ComboBox box(12, nullptr);
        QCOMPARE(box.ownFont()->descriptionText(), QStringLiteral("synthetic 12"));
        QVERIFY(!box.isEditable());
        QCOMPARE(box.cursor().shape(), Qt::PointingHandCursor);
        box.isErrorText(true);
        QCOMPARE(box.ownFont()->descriptionText(), QStringLiteral("synthetic 34"));
        QCOMPARE(textColour(&box, QPalette::Text).name(), colourName(kForm));
        box.isErrorText(false);
        QCOMPARE(box.ownFont()->descriptionText(), QStringLiteral("synthetic 34"));
        QCOMPARE(textColour(&box, QPalette::Text).name(), colourName(kForm));
    }

    void comboBoxChoiceTakesFocus()
    {
        auto *box = new ComboBox(kForm, host->widget());
        box->addItems({QStringLiteral("one"), QStringLiteral("two")});
        box->show();
        host->window->activateWindow();
        QTRY_VERIFY(host->window->isActiveWindow());
        auto *other = new LineEdit(kForm, QString(), host->widget());
        other->move(0, 100);
        other->show();
        other->setFocus();
        QVERIFY(!box->hasFocus());
        // The line edit took the focus beforehand, so the box can only have gained it through this
        // call. Index 0 is already current after addItems(), which makes 1 a real change.
        box->setCurrentIndex(1);
        QVERIFY(box->hasFocus());
    }

    void multiTextEditLook()
    {
        MultiTextEdit edit(kForm, QStringLiteral("some text"), nullptr);
        // The skin's scroll bar rules come first and the control's own rule is appended, the same
        // order as in the combo box.
        QCOMPARE(edit.styleSheet(),
            kScrollSkin + QStringLiteral("QTextEdit{ border: 1px solid gray; background: white }"));
        QCOMPARE(edit.toPlainText(), QStringLiteral("some text"));
        QCOMPARE(edit.frameShape(), QFrame::NoFrame);
        QCOMPARE(edit.font().pixelSize(), int(SyntheticSkin::font(kForm).sizeNormal));
        QCOMPARE(textColour(&edit, QPalette::Text).name(), colourName(kForm));
    }

    void radioButtonLooks_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("colour");
        QTest::newRow("new, font 10") << "" << colourName(10);
        QTest::newRow("error") << "error" << colourName(kError);
        QTest::newRow("error cleared") << "clear" << colourName(kForm);
        QTest::newRow("disabled look") << "disable" << colourName(kForm, 4);
        QTest::newRow("disabled look off") << "enable" << colourName(kForm);
    }
    void radioButtonLooks()
    {
        QFETCH(QString, call);
        QFETCH(QString, colour);
        RadioButton radio(10, QStringLiteral("Choice"), nullptr);
        QCOMPARE(radio.styleSheet(),
            QStringLiteral("QRadioButton::indicator { width: 11px; height: 11px; } "
                           "QRadioButton::indicator::unchecked { image: "
                           "url(:/radiobutton_unchecked); } "
                           "QRadioButton::indicator::checked { image: "
                           "url(:/radiobutton_checked);}"
                           "QRadioButton::indicator::unchecked:!enabled { image: "
                           "url(:/radiobutton_unchecked_disabled);}"));
        if (call == "error") {
            radio.isErrorText(true);
        } else if (call == "clear") {
            // The error is set first so that clearing has something to undo. The button began with
            // font 10 but ends in the colour of font 34.
            radio.isErrorText(true);
            radio.isErrorText(false);
        } else if (call == "disable") {
            radio.setDisabled(true);
        } else if (call == "enable") {
            // Starting from the error look shows that this call resets the colour, although the
            // button was never disabled.
            radio.isErrorText(true);
            radio.setDisabled(false);
        }
        QCOMPARE(textColour(&radio, QPalette::WindowText).name(), colour);
        // setDisabled() changes the look alone: the button stays enabled and can still be toggled
        // below.
        QVERIFY(radio.isEnabled());
        // The shared font 34 must keep status 0, so the disabled look has to live on a font of the
        // button's own. A status set on the shared one would show up for its other users.
        QCOMPARE(kit->rm()->GetFont(kForm)->status(), 0);
        radio.toggleChecked();
        QVERIFY(radio.isChecked());
    }

    void checkBoxFrames_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("frame");
        // The frame number is 2 for checked plus 1 for focused, so a checked box with the focus
        // shows frame 3.
        QTest::newRow("unchecked") << false << false << 0;
        QTest::newRow("unchecked focused") << false << true << 1;
        QTest::newRow("checked") << true << false << 2;
        QTest::newRow("checked focused") << true << true << 3;
    }
    void checkBoxFrames()
    {
        QFETCH(bool, checked);
        QFETCH(bool, focused);
        QFETCH(int, frame);
        auto *box = new CheckBox(host->widget());
        box->move(10, 10);
        box->show();
        QCOMPARE(box->size(), QSize(13, 14));
        host->window->activateWindow();
        QTRY_VERIFY(host->window->isActiveWindow());
        {
            // Signals are held back so that no reaction to the change can move the focus. The
            // "checked" row expects frame 2, and a focused box would show 3.
            const QSignalBlocker quiet(box);
            box->setChecked(checked);
        }
        if (focused)
            box->setFocus();
        QCOMPARE(box->hasFocus(), focused);
        const QImage image = grabWidget(box);
        // The picture sits one row down: y 0 shows no skin, and rows 1 to 13 of the 14 pixel high
        // box hold the 13 by 13 frame.
        QCOMPARE(skinPixel(image, 0, 0), QStringLiteral("-"));
        QCOMPARE(skinPixel(image, 0, 1), QStringLiteral("260/%1").arg(frame));
        QCOMPARE(skinPixel(image, 12, 13), QStringLiteral("260/%1").arg(frame));
    }

    void checkBoxToggledByItsLabel()
    {
        auto *box = new CheckBox(host->widget());
        auto *label = new Label(kForm, QStringLiteral("Remember"), host->widget());
        label->setGeometry(30, 10, 150, 20);
        box->move(10, 10);
        box->show();
        label->show();
        QObject::connect(label, &Label::clicked, box, &CheckBox::toggleChecked);
        host->window->activateWindow();
        QTRY_VERIFY(host->window->isActiveWindow());
        QSignalSpy changed(box, &QCheckBox::stateChanged);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QVERIFY(box->isChecked());
        QVERIFY(box->hasFocus());
        // The click on the label both checked the box and gave it the focus, hence frame 2 + 1 =
        // 3.
        QCOMPARE(skinPixel(grabWidget(box, "checked"), 5, 5), QStringLiteral("260/3"));
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QCOMPARE(changed.count(), 2);
    }
};

VELMORA_TEST_MAIN(FieldsTest)
#include "tst_fields.moc"
