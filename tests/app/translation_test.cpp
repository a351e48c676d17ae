// SPDX-License-Identifier: GPL-3.0-or-later
// The window and its dialogs in German and in French: every text they show is translated, the
// core's texts that they show included, and the English texts come back once the language goes.

#include "app/AboutBox.h"
#include "app/UserLanguage.h"
#include "dialogs/TimeDialog.h"
#include "frames/PictureEffect.h"
#include "imaging/OutputFormats.h"
#include "mainwindow_fixture.h"
#include "run/OutputNaming.h"
#include "video/VideoLoader.h"
#include "ui/CoreTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <set>

namespace velmora::windowtest {
namespace {

// Texts that are the same in English and in the language: names, abbreviations and words that
// both languages spell alike.
const std::set<QString> kSameInBothLanguages = {
    QStringLiteral("OK"),          QStringLiteral("JPEG"),        QStringLiteral("LZW"),
    QStringLiteral("ZIP"),         QStringLiteral("Velmora"),     QStringLiteral("Format"),
    QStringLiteral("Menu"),        QStringLiteral("Monochrome"),  QStringLiteral("Compression"),
    QStringLiteral("Compression :"), QStringLiteral("Information"), QStringLiteral("Version"),
    QStringLiteral("JPG"),         QStringLiteral("BMP"),         QStringLiteral("TGA"),
    QStringLiteral("TIF"),         QStringLiteral("PCX"),         QStringLiteral("PNG"),
    QStringLiteral("ICO"),
    // The title: the loaded clip's name and the program's.
    QStringLiteral("holiday.mp4 - Velmora"),
};

// The open dialog's video types, named by their formats: "AVI *.avi (*.avi)".
const std::set<QString> kVideoTypeNames = {
    QStringLiteral("AVI"), QStringLiteral("MPEG"),         QStringLiteral("Windows Media"),
    QStringLiteral("DVD"), QStringLiteral("MicroSoft TV"), QStringLiteral("RealMedia"),
};

// Words, not figures: "00:00:05" and a size such as "640 x 360" are the same in every language.
bool HasWords(const QString& text)
{
    static const QRegularExpression size(QStringLiteral("^\\d+ x \\d+$"));
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) && !size.match(text).hasMatch();
}

// A text the user reads, with the widget that shows it, for the failure message.
struct Shown {
    QString Where;
    QString Text;
};

void Collect(QList<Shown>& shown, const QWidget& widget, const QString& text)
{
    if (!text.trimmed().isEmpty()) {
        shown.push_back({widget.metaObject()->className() + QStringLiteral(" ") + widget.objectName(), text});
    }
}

// Every text of a window and its children: titles, tool tips, captions of labels, buttons and
// group boxes, the items of lists and the entries of menus, hidden pages included.
QList<Shown> TextsOf(const QWidget& window)
{
    QList<Shown> shown;
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        widgets << child;
    }
    for (const QWidget* widget : widgets) {
        if (widget->isWindow()) {
            Collect(shown, *widget, widget->windowTitle());
        }
        Collect(shown, *widget, widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            Collect(shown, *widget, label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            Collect(shown, *widget, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            Collect(shown, *widget, group->title());
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget);
                   list != nullptr && list->objectName() != QLatin1String("lookInCombo")) { // folders, not texts
            for (int item = 0; item < list->count(); ++item) {
                Collect(shown, *widget, list->itemText(item));
            }
        } else if (const auto* option = qobject_cast<const TGlintButton*>(widget)) {
            Collect(shown, *widget, option->MYTextShown());
        } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            for (const QAction* action : menu->actions()) {
                Collect(shown, *widget, action->text());
            }
        }
    }
    return shown;
}

// The texts that are still the English ones (each English source text is its own translation when
// there is none).
QStringList Untranslated(const QList<Shown>& shown, const QStringList& english)
{
    QStringList left;
    for (const Shown& text : shown) {
        const bool name = kSameInBothLanguages.contains(text.Text) ||
                          kVideoTypeNames.contains(text.Text.section(QStringLiteral(" *."), 0, 0));
        if (HasWords(text.Text) && !name && english.contains(text.Text)) {
            left << text.Where + QStringLiteral(": ") + text.Text;
        }
    }
    return left;
}

class TranslatedWindowTest : public MainWindowWithDialogsTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::optional<UserLanguage> language;
    std::unique_ptr<dialogs::TForm_time> timeDialog;
    std::unique_ptr<Tabout_form> about;
    std::filesystem::path clip = scratch.File("holiday.mp4");
    // The English texts of the same windows, to compare with.
    QStringList english;

    void SetUp() override
    {
        // The English texts first, from the same windows made without a translation.
        MakeDialogs();
        for (const Shown& text : AllShown()) {
            english << text.Text;
        }
        DropDialogs();

        language.emplace(QLocale(QString::fromLatin1(GetParam())));
        ASSERT_TRUE(language->ProgramTranslated());
        MakeDialogs();
    }

    void TearDown() override
    {
        DropDialogs();
        language.reset();
    }

    void MakeDialogs()
    {
        MakeWindow();
        AttachSettingsDialogs();
        timeDialog = std::make_unique<dialogs::TForm_time>(
            window->State(), [](std::int64_t, std::int64_t) {}, window.get(), [](QWidget*, const QString&) {});
        about = std::make_unique<Tabout_form>(window.get());
        window->AttachDialogs({.Effects = effects.get(), .Size = size.get(), .Frames = framesDialog.get(),
                               .Format = format.get(), .Confirm = sure.get(), .Time = timeDialog.get()});
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.FrameCount = 50});
        LoadThroughDialog(Q(clip));
    }

    void DropDialogs()
    {
        if (window == nullptr) {
            return;
        }
        MainWindowWithDialogsTest::TearDown();
        timeDialog.reset();
        about.reset();
        window.reset();
    }

    // The texts of the window with its dialogs, and those of the capture's save dialog as the
    // capture shows it.
    QList<Shown> AllShown()
    {
        QList<Shown> shown = TextsOf(*window);
        desktop->OnSaveDialog = [&shown](QFileDialog& dialog) {
            shown << TextsOf(dialog);
            return PlatformServices::SaveChoice{}; // cancelled
        };
        Click(Own("CAP_BUTTON"));
        EXPECT_EQ(desktop->SaveDialogShown, 1);
        return shown;
    }
};

TEST_P(TranslatedWindowTest, NoTextOfTheWindowAndItsDialogsIsLeftInEnglish)
{
    const QList<Shown> shown = AllShown();
    ASSERT_GT(shown.size(), 100); // the window, its dialogs and the save dialog were walked
    const QStringList left = Untranslated(shown, english);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();

    // The core's captions under the seek bar keep their figures after the translated caption.
    const QString startPoint = LabelText("Label9");
    EXPECT_FALSE(startPoint.startsWith(QStringLiteral("Start point: "))) << startPoint.toStdString();
    EXPECT_TRUE(startPoint.endsWith(QStringLiteral("00:00:00"))) << startPoint.toStdString();
    EXPECT_TRUE(LabelText("Label8").contains(QStringLiteral("160 x 120"))) << LabelText("Label8").toStdString();
}

TEST_P(TranslatedWindowTest, TheOverwriteQuestionKeepsTheNameAndTranslatesTheRest)
{
    QString asked;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (sure->isVisible()) {
            asked = sure->Label1->text();
            QTest::mouseClick(sure->cancel_button, Qt::LeftButton, {}, QPoint(5, 5));
        }
    });
    answer.start();
    sure->AskModally(window.get(), Tsure_Form::kReplaceAllSkipOrCancel,
                     QStringLiteral("clip0.jpg\nalready exist,overwrite currently file?"), QString());
    answer.stop();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("clip0.jpg\n"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("already exist"))) << asked.toStdString();
    EXPECT_NE(sure->windowTitle(), QStringLiteral("Tips"));
}

// German runs longer than English: each caption still fits the room the window gives it.
TEST_P(TranslatedWindowTest, EveryCaptionFitsItsPlace)
{
    QStringList cut;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && !label->wordWrap()) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
        }
        if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) && widget->sizeHint().width() > widget->width()) {
            cut << QStringLiteral("%1 %2: %3 needs %4 pixels, has %5")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
                       .arg(widget->sizeHint().width())
                       .arg(widget->width());
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The core's tables that the window shows in the user's language: an entry added to one of them
// without its translation shows here.
TEST_P(TranslatedWindowTest, EveryCoreTextTheWindowShowsIsTranslated)
{
    QStringList left;
    const auto check = [&left](std::string_view text) {
        if (ui::CoreText(text) == QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
            left << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
    };
    for (const imaging::OutputFormatInfo& format : imaging::kOutputFormats) {
        check(format.ListItem);
        // The format button's captions in words; an abbreviation such as "JPG" or "APNG" stays.
        if (std::any_of(format.ButtonCaption.begin(), format.ButtonCaption.end(),
                        [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; })) {
            check(format.ButtonCaption);
        }
    }
    for (const imaging::SaveFileTypeInfo& type : imaging::kSaveFileTypes) {
        check(type.Name);
    }
    for (int effect = 1; effect < PictureEffectCount; ++effect) {
        if (static_cast<PictureEffect>(effect) != PictureEffect::BlackWhite) { // the art names it apart
            check(EffectCaption(static_cast<PictureEffect>(effect)));
        }
    }
    for (const char* text : {run::kCompletionQuestion, run::kSelectOutputFolderText, run::kPathDisabledText,
                             run::kInputVideoText, run::kCannotConvertText, kLaunchErrorText,
                             kUnrecognizedVideoText}) {
        check(text);
    }
    check(frames::TimeErrorLines());
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindowTest, ::testing::Values("de_DE", "fr_FR"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

TEST(UserLanguageTest, EnglishAndLanguagesWithoutATranslationLeaveTheTextsAsWritten)
{
    for (const char* name : {"en_US", "en_GB", "C", "ja_JP"}) {
        const UserLanguage language{QLocale(QString::fromLatin1(name))};
        EXPECT_FALSE(language.ProgramTranslated()) << name;
        EXPECT_EQ(QCoreApplication::translate("Tsure_Form", "Replace all"), QStringLiteral("Replace all")) << name;
    }
    {
        // Austrian German takes the German translation, for as long as the object lives.
        const UserLanguage language{QLocale(QStringLiteral("de_AT"))};
        EXPECT_TRUE(language.ProgramTranslated());
        EXPECT_EQ(QCoreApplication::translate("Tsure_Form", "Replace all"), QStringLiteral("Alle ersetzen"));
    }
    EXPECT_EQ(QCoreApplication::translate("Tsure_Form", "Replace all"), QStringLiteral("Replace all"));
}

} // namespace
} // namespace velmora::windowtest
