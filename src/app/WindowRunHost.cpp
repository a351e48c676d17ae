// SPDX-License-Identifier: GPL-3.0-or-later
// The run's front end in the window: it locks and unlocks the window's controls, draws the progress
// over the seek bar and asks the run's questions with the window's dialogs.
#include "app/WindowRunHost.h"

#include "app/PlatformServices.h"
#include "app/RunView.h"
#include "dialogs/ConfirmDialog.h"
#include "run/OutputNaming.h"
#include "ui/CoreTexts.h"
#include "video/PlayerSeekBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// Passes the run's calls on to IRunView and, for questions and messages, to the dialog and
// services reached through it, converting the strings on the way. The object holds nothing but a
// reference to the view, which must therefore outlive it. Run messages are translated here first:
// a text that begins with the cannot-convert caption gets only that lead translated, any other
// goes through the core texts whole. Strip widths are fitted to the seek bar's current width.
QString WindowRunHost::MessageText(const std::string& text)
{
    if (text.starts_with(velmora::run::kCannotConvertText)) {
        return velmora::ui::WithTranslatedLead(QString::fromStdString(text), velmora::run::kCannotConvertText, "CoreTexts");
    }
    return velmora::ui::CoreText(text);
}

WindowRunHost::WindowRunHost(IRunView& view) : view_(view) {}

void WindowRunHost::LockInterface()
{
    view_.ShowRunLocked();
}

void WindowRunHost::UnlockInterface()
{
    view_.ShowRunUnlocked();
}

void WindowRunHost::SetOutputFolderText(const std::string& folder)
{
    view_.SetOutputFolderText(QString::fromStdString(folder));
}

bool WindowRunHost::ShowProgress(const velmora::run::RunProgress& progress)
{
    // Read anew on each call, so the strip fits the bar even after its width has changed.
    const int barWidth = view_.SeekBarWidth();
    const velmora::run::ProgressStrip strip = velmora::run::StripOf(progress, barWidth);
    // On a bar of 120 a strip of 130 is cut to 120. std::clamp needs an upper bound not below the
    // lower one, so SeekBarWidth must not be negative.
    view_.SetProgressWidth(std::clamp(strip.Width, 0, barWidth));
    if (strip.ShowsPercent) {
        view_.ShowProgressPercent(strip.Percent);
    } else {
        view_.KeepProgressPercentPlaced();
    }
    // The cancel button reaches the engine itself.
    return false;
}

void WindowRunHost::ProgressEnded(std::int64_t positionUs)
{
    view_.HideProgressPercent();
    const int barWidth = view_.SeekBarWidth();
    // From here the strip stands for a position in the video, measured against its whole duration,
    // and no longer for the progress of the run.
    view_.SetProgressWidth(
        std::clamp(velmora::ProgressStripWidth(positionUs, view_.VideoDurationUs(), barWidth), 0, barWidth));
}

void WindowRunHost::HideProgressPercent()
{
    view_.HideProgressPercent();
}

velmora::run::OverwriteAnswer WindowRunHost::AskOverwrite(const velmora::run::OverwriteQuestion& question)
{
    Tsure_Form& dialog = view_.OverwriteDialog();
    dialog.AskModally(&view_.DialogOwner(), Tsure_Form::kReplaceAllSkipOrCancel,
                      QString::fromStdString(question.Message), QString::fromStdString(question.Hint));
    // Cancel is tested first and wins whatever the other flags hold. SureYesToAll matters only
    // after a yes: set together with a no, it still gives a plain Skip.
    if (dialog.SureCancel) {
        return velmora::run::OverwriteAnswer::Cancel;
    }
    if (!dialog.SureAnswer) {
        return velmora::run::OverwriteAnswer::Skip;
    }
    return dialog.SureYesToAll ? velmora::run::OverwriteAnswer::ReplaceAll : velmora::run::OverwriteAnswer::Replace;
}

void WindowRunHost::ShowMessage(const std::string& text)
{
    view_.Services().Inform(&view_.DialogOwner(), MessageText(text));
}

void WindowRunHost::ShowTips(const std::string& text)
{
    view_.Services().InformTips(&view_.DialogOwner(), MessageText(text));
}

void WindowRunHost::TellGifFramesKept(int kept, int total)
{
    // The first arg fills both places of %1, the second fills %2: 50 and 80 read "Kept 50 of 80
    // frames" and "at most 50".
    view_.Services().Inform(&view_.DialogOwner(),
                            QCoreApplication::translate("WindowRunHost",
                                                        "Kept %1 of %2 frames: an animated GIF of this height holds at most %1.")
                                .arg(kept)
                                .arg(total));
}

bool WindowRunHost::AskCompletion()
{
    return view_.Services().AskTips(&view_.DialogOwner(), velmora::ui::CoreText(velmora::run::kCompletionQuestion));
}

void WindowRunHost::OpenOutput(const std::string& lastFile)
{
    const QString file = QString::fromStdString(lastFile);
    // Taken from the path alone, so it also works when the file itself does not exist.
    const QString folder = QFileInfo(file).absolutePath();
    velmora::PlatformServices& desktop = view_.Services();
    // An existing file is shown in the file manager; otherwise its folder is opened. Only one of
    // the two is tried, and its failure leads straight to the message below.
    const bool shown = QFileInfo::exists(file) ? desktop.ShowInFileManager(file)
                                               : desktop.OpenUrl(QUrl::fromLocalFile(folder));
    if (!shown) {
        desktop.Inform(&view_.DialogOwner(),
                       QCoreApplication::translate("WindowRunHost", "Velmora could not open the folder %1: no file manager could be started.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
}
