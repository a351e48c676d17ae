// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's capture button: the frame the preview holds, at the size dialog's size and
// with the selected effect, saved as one picture under a name and type the user picks.
#include "app/MainWindow.h"

#include "app/PlatformServices.h"
#include "controls/GlintButton.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/Capture.h"
#include "imaging/LocalFileName.h"
#include "imaging/OutputFormats.h"
#include "imaging/WorkingPicture.h"
#include "run/OutputNaming.h"
#include "ui/CoreTexts.h"
#include "ui/DialogKit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPixmap>

#include <exception>
#include <filesystem>
#include <string>

namespace {

using velmora::imaging::SaveFileType;

constexpr int kPreviewSide = 200;
constexpr int kDialogWidth = 820;
constexpr int kDialogHeight = 460;

// "JPEG Bitmap (JPG) (*.jpg)": the type's name and its pattern, as the dialog lists it.
QString NameFilter(const velmora::imaging::SaveFileTypeInfo& type)
{
    return QStringLiteral("%1 (*.%2)").arg(velmora::ui::CoreText(type.Name), QString::fromLatin1(type.Extension));
}

QStringList NameFilters()
{
    QStringList filters;
    for (const velmora::imaging::SaveFileTypeInfo& type : velmora::imaging::kSaveFileTypes) {
        filters << NameFilter(type);
    }
    return filters;
}

// The type of a name filter of the dialog; the first type for a filter it does not list.
SaveFileType TypeOfFilter(const QString& filter)
{
    const int index = NameFilters().indexOf(filter);
    return index < 0 ? SaveFileType::Jpeg : static_cast<SaveFileType>(index);
}

// Whether the desktop knows files with this extension as a type of its own (a video, a text), so
// that the dialog keeps it rather than append the selected type's.
bool DesktopKnowsExtension(const std::string& extension)
{
    return !QMimeDatabase().mimeTypesForFileName(QStringLiteral("name.") + QString::fromStdString(extension)).isEmpty();
}

std::string LocalName(const QString& file)
{
    return velmora::imaging::LocalFileNameBytes(file);
}

QImage PreviewOf(const velmora::imaging::Picture& picture)
{
    if (picture.Empty()) {
        return {};
    }
    const QImage view(picture.Row(0), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Stride()),
                      QImage::Format_BGR888);
    return view.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void TForm1::BuildSaveDialog()
{
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setWindowTitle(tr("Save Picture As"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // The window asks its own overwrite question; the picture preview needs the dialog's own widgets.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    SaveDialog1->setNameFilters(NameFilters());
    SaveDialog1->setSizeGripEnabled(true);
    SaveDialog1->resize(kDialogWidth, kDialogHeight); // room for the file list beside the preview
    // It starts where the pictures of a run go and remembers the folder of every later save.
    const QString outputFolder = QString::fromStdString(choices_.OutputFolder);
    SaveDialog1->setDirectory(QFileInfo(outputFolder).isDir() ? outputFolder : QDir::homePath());

    auto* preview = new QLabel(SaveDialog1);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(SaveDialog1->layout())) {
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1, Qt::AlignTop);
    }
    // Its list shows the names whole beside the preview.
    velmora::ui::TidyFileDialog(*SaveDialog1);
}

void TForm1::CAP_BUTTONClick()
{
    // Events handled inside the capture must not start another one.
    if (capturing_ || RunUnderWay() || Loading() || session_.Closing() || !session_.HasDecoder() || dialogs_.Confirm == nullptr) {
        return;
    }
    capturing_ = true;
    try {
        CapturePicture();
    } catch (const std::exception& failure) {
        // Whatever failed ended the capture; the window stays usable.
        services_->Inform(this, QString::fromLocal8Bit(failure.what()));
    }
    capturing_ = false;
}

// The window's part of the capture: its message box, its event loop, the save dialog and the
// replace question.
class TForm1::WindowCaptureHost final : public velmora::frames::ICaptureHost {
public:
    explicit WindowCaptureHost(TForm1& window) : window_(window) {}

    void Tell(const std::string& text) override
    {
        window_.services_->Inform(&window_, QString::fromStdString(text));
    }
    void ProcessEvents() override { window_.ProcessEvents(); }
    std::optional<velmora::frames::CaptureTarget> ChooseTarget(const velmora::imaging::Picture& prepared) override
    {
        return window_.ChooseCaptureTarget(prepared);
    }
    bool ReplaceExisting(const std::filesystem::path& file) override { return window_.ConfirmCaptureReplace(file); }

private:
    TForm1& window_;
};

void TForm1::CapturePicture()
{
    const velmora::frames::CaptureLook look{choices_.Size, choices_.Effect, choices_.Picture.Depth};
    WindowCaptureHost host(*this);
    session_.CaptureCurrent(look, host);
}

std::optional<velmora::frames::CaptureTarget> TForm1::ChooseCaptureTarget(const velmora::imaging::Picture& prepared)
{
    if (session_.Closing()) {
        return std::nullopt; // the window was closed while the picture was prepared
    }
    if (SaveDialog1 == nullptr) {
        BuildSaveDialog();
    }
    const std::string proposed = velmora::frames::ProposedCaptureName(session_.VideoPath());
    SaveDialog1->selectNameFilter(NameFilter(velmora::imaging::SaveFileTypeOf(
        velmora::frames::SaveFileTypeForName(proposed).value_or(SaveFileType::Jpeg))));
    SaveDialog1->selectFile(velmora::imaging::LocalFileNameText(proposed));
    if (auto* preview = SaveDialog1->findChild<QLabel*>(QStringLiteral("Preview"))) {
        preview->setPixmap(QPixmap::fromImage(PreviewOf(prepared)));
    }
    const velmora::PlatformServices::SaveChoice choice = services_->RunSaveDialog(*SaveDialog1);
    ProcessEvents();
    if (choice.File.isEmpty() || session_.Closing()) {
        return std::nullopt;
    }

    const SaveFileType selected = TypeOfFilter(choice.NameFilter);
    const std::string file = velmora::frames::CompleteChosenName(LocalName(choice.File), selected, DesktopKnowsExtension);
    const std::filesystem::path target(file);
    const auto type = velmora::frames::SaveFileTypeForName(target, selected);
    if (!type) {
        // Nothing could be written under that name: say so before asking about an existing file.
        const std::string text = velmora::frames::UnknownCaptureTypeText(target.filename().string());
        services_->Inform(this, QString::fromLocal8Bit(text.c_str()));
        return std::nullopt;
    }
    return velmora::frames::CaptureTarget{target, *type};
}

bool TForm1::ConfirmCaptureReplace(const std::filesystem::path& file)
{
    const velmora::run::OverwriteQuestion question = velmora::run::MakeOverwriteQuestion(file.string());
    dialogs_.Confirm->AskModally(this, Tsure_Form::kReplaceOrCancel, QString::fromLocal8Bit(question.Message.c_str()),
                                 QString::fromLocal8Bit(question.Hint.c_str()));
    // Only Cancel keeps the old file; Replace and the close box overwrite it.
    return !dialogs_.Confirm->SureCancel;
}
