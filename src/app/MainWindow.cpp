// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "app/QueuePanel.h"
#include "app/QueueRunHost.h"
#include "app/VideoQueue.h"

#include "app/AboutBox.h"
#include "ui/Artwork.h"
#include "ui/CoreTexts.h"
#include "ui/DialogKit.h"
#include "ui/PictureImage.h"
#include "app/Links.h"
#include "app/MainWindowKeys.h"
#include "app/MarkerHook.h"
#include "app/SeekBarGrip.h"
#include "app/WindowRunHost.h"
#include "app/WindowPlacement.h"
#include "video/WindowPhase.h"
#include "app/PlatformServices.h"
#include "app/SettingsFolder.h"
#include "settings/SetupFile.h"
#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/NamesDialog.h"
#include "dialogs/SizeDialog.h"
#include "dialogs/TimeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "frames/PictureEffect.h"
#include "imaging/LocalFileName.h"
#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "media/LibraryCheck.h"
#include "video/ClockText.h"
#include "video/Player.h"
#include "video/PlayerSeekBar.h"
#include "imaging/Rounding.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdio>

using velmora::artwork::PlayerGlyph;

namespace {

constexpr int kTopBarHeight = 34;
constexpr int kBottomBarHeight = 189;
constexpr int kBarMargin = 17;

// Seek bar (relative to the bottom bar).
constexpr int kSeekBarTop = 7;
constexpr int kSeekBarHeight = 2;
// The band over the slim bar that takes the pointer: tall enough to hit without aiming.
constexpr int kSeekHitHeight = 14;
constexpr int kMarkerTop = 10;
constexpr int kMarkerHeight = 19;
constexpr int kWorkStripTop = 15;
constexpr int kWorkStripHeight = 4;

// Player buttons: their centres at the design width; a resize keeps each centre at the same
// proportion of the bar's width, so the group stays in the middle.
constexpr int kPlayerTop = 36;
constexpr int kPlayerSide = 44;
constexpr std::array<int, 5> kPlayerDesignCentres = {347, 399, 451, 503, 555};

constexpr int kOptionTop = 90;
constexpr int kOptionWidth = 160;
constexpr int kOptionGap = 8;
constexpr int kNarrowOptionGap = 4;
constexpr int kNarrowestOption = 120;
// The option buttons keep their title, from which a narrower face is drawn.
constexpr const char* kOptionTitle = "velmoraOptionTitle";
constexpr int kOutputRowTop = 156;

const char* const kInitialPathText = QT_TRANSLATE_NOOP("TForm1", "Please click the right \"Load\" button to add your video.");
const char* const kFolderPrompt = QT_TRANSLATE_NOOP("TForm1", "Please select path:");

// The labels under the seek bar come from the player and the loader as English text: a caption
// followed by a time or the video's figures. The caption is shown in the user's language.
const char* const kStartPointLead = QT_TRANSLATE_NOOP("TForm1", "Start point: ");
const char* const kEndPointLead = QT_TRANSLATE_NOOP("TForm1", "End point: ");
const char* const kOriginalInfoLead = QT_TRANSLATE_NOOP("TForm1", "Original Info: ");

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QColor colour, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(velmora::artwork::UiFont(pixelSize, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

TImage* MakeImage(QWidget* parent, const char* name, const QImage& picture, bool stretch)
{
    auto* image = new TImage(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setStretch(stretch);
    image->setPicture(picture);
    return image;
}

TGlintButton* MakeButton(QWidget* parent, const char* name, const QImage& strip, const QString& hint = {})
{
    auto* button = new TGlintButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setPicture(strip);
    button->setMYTextSize(0);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
    }
    return button;
}

TGlintButton* MakeOptionButton(QWidget* parent, const char* name, const QString& title, const QString& caption)
{
    TGlintButton* button = MakeButton(parent, name, velmora::artwork::OptionButtonStrip(title));
    button->setProperty(kOptionTitle, title);
    button->setMYTextColor(QColor::fromRgb(velmora::artwork::kInkLight));
    button->setMYTextSize(22);
    button->setMYTextTop_Space(9);
    button->setMYText(caption);
    button->setMYTextTranslated(true);
    return button;
}

// A read-only box over a framed picture: it never takes input, and clicks go to the picture.
QLineEdit* MakeBoxEdit(TImage* box, const char* name)
{
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFont(velmora::artwork::UiFont(12, false));
    QPalette palette = edit->palette();
    const QColor field = QColor::fromRgb(velmora::artwork::kFieldFill);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::Window, field);
        palette.setColor(group, QPalette::Text, QColor(Qt::lightGray));
    }
    edit->setPalette(palette);
    return edit;
}

// Places a box made of a left cap and a stretched picture, with its edit inside.
void PlaceBox(TImage* cap, TImage* box, QLineEdit* edit, int left, int top, int right)
{
    const int capWidth = cap->Picture().width();
    cap->setGeometry(left, top, capWidth, 24);
    box->setGeometry(left + capWidth, top, std::max(0, right - left - capWidth), 24);
    edit->setGeometry(0, 3, std::max(0, box->width() - velmora::artwork::BoxBorder()), 18);
}

} // namespace

TForm1::TForm1(Setup setup)
    : services_(setup.Services ? std::move(setup.Services) : std::make_unique<velmora::PlatformServices>()),
      FSettingsFolder(std::move(setup.SettingsFolder)),
      windowSlotFolder_(std::move(setup.WindowSlotFolder)),
      session_(*this, std::move(setup.Decoder)), FVideoState(session_.State())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora"));
    setAcceptDrops(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDesignWidth, kDesignHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    BuildTopBar();
    BuildDisplay();
    BuildQueuePanel();
    BuildBottomBar();
    BuildMenu();
    BuildOpenDialog();
    FormCreate();
    ArrangeControls();
    ExplainDisabledControls();
    keys_ = new MainWindowKeys(*this,
                               {Image1, OPEN_BUTTON, GlintButton4, GlintButton3, Display,
                                {STOP_BUTTON, PREV_BUTTON, PLAY_BUTTON, PAUSE_BUTTON, NEXT_BUTTON, CAP_BUTTON},
                                CAP_BUTTON, GlintButton8, {GlintButton2, GlintButton5, GlintButton7, GlintButton6},
                                RUN_BUTTON, cancel_run, Image11, GlintButton1},
                               [this] { return RunUnderWay(); });
    RunPlayer([](velmora::Player& p) { p.FormResize(); });
}

TForm1::~TForm1()
{
    // The player uses the preview, and the preview the decoder; the engine uses the run host.
    player_.reset();
    preview_ = nullptr;
    session_.Release();
}

void TForm1::FormCreate()
{
    if (FSettingsFolder.isEmpty()) {
        const velmora::SettingsFolderChoice choice = velmora::ChooseSettingsFolder();
        FSettingsFolder = choice.Folder;
        settingsNote_ = choice.Note;
        if (!settingsNote_.isEmpty()) {
            // Said where whoever started the program looks, before any window shows.
            std::fprintf(stderr, "velmora: %s\n", settingsNote_.toLocal8Bit().constData());
        }
    }
    FSettingsFolder = velmora::settings::WithTrailingSeparator(FSettingsFolder);

    if (!velmora::media::MediaLibrariesStatus().Ok) {
        services_->Inform(this, QString::fromLatin1(velmora::media::kInitializationFailedText));
        initializationFailed_ = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }

    startupPicture_ = velmora::artwork::StartupPicture();
    preview_ = &session_.ShowPreview();
    preview_->SetStartupPicture(velmora::ui::PictureFromImage(startupPicture_));
    preview_->SetEffectHook([this](velmora::imaging::Picture& picture) {
        velmora::ApplyPictureEffect(choices_.Effect, picture);
    });
    preview_->UseStartupPicture();
    player_ = std::make_unique<velmora::Player>(*preview_, *this);
    timeWindow_ = std::make_unique<velmora::frames::TimeWindow>(*player_, *preview_, *this, *this);
    InstallMarkerHook();
    runHost_ = std::make_unique<WindowRunHost>(*this);
    queueRunHost_ = std::make_unique<QueueRunHost>(
        *runHost_, [this](const velmora::run::RunProgress& progress) { ShowQueueProgress(progress); });

    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, [this] { RunPlayer([](velmora::Player& p) { p.Timer1Timer(); }); });

    ApplyPhase(velmora::WindowPhase::NoVideo);
    cancel_run->move(RUN_BUTTON->pos());
    cancel_run->hide();

    SetOutputFolder(velmora::settings::ReadFolder(velmora::settings::SetupFile(FSettingsFolder), velmora::settings::kOutputDir));
    if (!settingsNote_.isEmpty()) {
        // Said again where the output folder is chosen.
        Image11->setToolTip(settingsNote_);
    }
}

void TForm1::BuildTopBar()
{
    using namespace velmora::artwork;
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Image7 = MakeImage(Panel4, "Image7", TopBar(), true);
    Label7 = MakeLabel(Panel4, "Label7", tr("Load Video:"), Qt::white, 13, true);
    Image10 = MakeImage(Panel4, "Image10", BoxCap(), false);
    Image1 = MakeImage(Panel4, "Image1", BoxField(), true);
    Image1->setBorder(QMargins(BoxBorder(), BoxBorder(), BoxBorder(), BoxBorder()));
    Image1->setCursor(Qt::PointingHandCursor);
    path = MakeBoxEdit(Image1, "path");
    path->setText(tr(kInitialPathText));
    OPEN_BUTTON = MakeButton(Panel4, "OPEN_BUTTON", LoadButtonStrip());
    GlintButton4 = MakeButton(Panel4, "GlintButton4", HelpButtonStrip(), tr("Help"));
    GlintButton3 = MakeButton(Panel4, "GlintButton3", MenuButtonStrip(), tr("Menu"));

    connect(Image1, &TImage::clicked, this, &TForm1::Image1Click);
    connect(OPEN_BUTTON, &TGlintButton::clicked, this, &TForm1::OPEN_BUTTONClick);
    connect(GlintButton4, &TGlintButton::clicked, this, &TForm1::GlintButton4Click);
    connect(GlintButton3, &TGlintButton::clicked, this, &TForm1::GlintButton3Click);
}

void TForm1::BuildDisplay()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Display = new TPaintBox(Panel3);
    Display->setObjectName(QStringLiteral("Display"));
    connect(Display, &TPaintBox::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.displayClick(); }); });
    BuildDisplayMenu();
}

void TForm1::BuildBottomBar()
{
    using namespace velmora::artwork;
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Image8 = MakeImage(Panel5, "Image8", BottomBar(), true);

    Image9 = MakeImage(Panel5, "Image9", SeekBar(), true);
    Image_pro = MakeImage(Panel5, "Image_pro", ProgressStrip(), true);
    // The progress strip lies over the seek bar up to the current position; the grip over both
    // takes the pointer for the whole bar.
    work_image = MakeImage(Panel5, "work_image", WorkStrip(), true);
    // Over the bar and its strips, under the markers, which keep their own drag.
    SeekGrip = new SeekBarGrip(Panel5);
    Panel1 = new QWidget(Panel5);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image3 = MakeImage(Panel1, "Image3", StartMarker(), false);
    Panel2 = new QWidget(Panel5);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image4 = MakeImage(Panel2, "Image4", EndMarker(), false);
    // The marker panels take their own mouse events (the drag) and show the hints; their pictures
    // only draw.
    Panel1->setToolTip(tr("Start"));
    Panel2->setToolTip(tr("End"));
    for (TImage* picture : {Image3, Image4}) {
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Image9->setGeometry(kBarMargin, kSeekBarTop, kDesignWidth - 2 * kBarMargin, kSeekBarHeight);
    Image_pro->setGeometry(kBarMargin, kSeekBarTop, 0, kSeekBarHeight);
    Panel1->setGeometry(8, kMarkerTop, velmora::kMarkerWidth, kMarkerHeight);
    Panel2->setGeometry(8, kMarkerTop, velmora::kMarkerWidth, kMarkerHeight);
    work_image->setGeometry(18, kWorkStripTop, 0, kWorkStripHeight);
    SeekGrip->CoverBar(Image9->geometry(), kSeekHitHeight);
    for (QWidget* piece : std::initializer_list<QWidget*>{Image9, Image_pro, Panel1, Panel2, work_image, SeekGrip}) {
        piece->hide();
    }
    ConnectSeekBarGrip();

    STOP_BUTTON = MakeButton(Panel5, "STOP_BUTTON", PlayerButtonStrip(PlayerGlyph::Stop), tr("Stop"));
    PREV_BUTTON = MakeButton(Panel5, "PREV_BUTTON", PlayerButtonStrip(PlayerGlyph::Previous), tr("Move start point back"));
    PLAY_BUTTON = MakeButton(Panel5, "PLAY_BUTTON", PlayerButtonStrip(PlayerGlyph::Play), tr("Play"));
    PAUSE_BUTTON = MakeButton(Panel5, "PAUSE_BUTTON", PlayerButtonStrip(PlayerGlyph::Pause), tr("Pause"));
    PAUSE_BUTTON->hide();
    NEXT_BUTTON = MakeButton(Panel5, "NEXT_BUTTON", PlayerButtonStrip(PlayerGlyph::Next), tr("Move end point forward"));
    CAP_BUTTON = MakeButton(Panel5, "CAP_BUTTON", PlayerButtonStrip(PlayerGlyph::Capture), tr("Capture"));
    connect(STOP_BUTTON, &TGlintButton::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.STOP_BUTTONClick(); }); });
    connect(PREV_BUTTON, &TGlintButton::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.PREV_BUTTONClick(); }); });
    connect(PLAY_BUTTON, &TGlintButton::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.PLAY_BUTTONClick(); }); });
    connect(PAUSE_BUTTON, &TGlintButton::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.PAUSE_BUTTONClick(); }); });
    connect(NEXT_BUTTON, &TGlintButton::clicked, this, [this] { RunPlayer([](velmora::Player& p) { p.NEXT_BUTTONClick(); }); });
    connect(CAP_BUTTON, &TGlintButton::clicked, this, &TForm1::CAP_BUTTONClick);

    const QColor muted = QColor::fromRgb(kInkMuted);
    const QColor light = QColor::fromRgb(kInkLight);
    Label8 = MakeLabel(Panel5, "Label8", tr("Original Info: Unknown"), light, 12, false);
    Label9 = MakeLabel(Panel5, "Label9", tr("Start point: 00:00:00"), muted, 12, false);
    Label12 = MakeLabel(Panel5, "Label12", tr("End point: 00:00:00"), muted, 12, false);
    PositionTime = MakeLabel(Panel5, "PositionTime", QString(), light, 12, false);
    PositionTime->hide();
    Label11 = MakeLabel(Panel5, "Label11", QStringLiteral("0%"), QColor::fromRgb(kAccent), 14, true);
    Label11->hide();
    GlintButton8 = MakeButton(Panel5, "GlintButton8", TimeButtonStrip(), tr("Start and end time"));
    connect(GlintButton8, &TGlintButton::clicked, this, &TForm1::ShowTimeDialog);

    GlintButton2 = MakeOptionButton(Panel5, "GlintButton2", tr("Output Size"), QStringLiteral("None"));
    GlintButton5 = MakeOptionButton(Panel5, "GlintButton5", tr("Effect"), QStringLiteral("None"));
    GlintButton7 = MakeOptionButton(Panel5, "GlintButton7", tr("Frames"), QStringLiteral("None"));
    GlintButton6 = MakeOptionButton(Panel5, "GlintButton6", tr("Output Format"), QStringLiteral("JPG"));
    connect(GlintButton2, &TGlintButton::clicked, this, &TForm1::ShowSizeDialog);
    connect(GlintButton5, &TGlintButton::clicked, this, &TForm1::ShowEffectPicker);
    connect(GlintButton7, &TGlintButton::clicked, this, &TForm1::ShowFramesDialog);
    connect(GlintButton6, &TGlintButton::clicked, this, &TForm1::ShowFormatDialog);

    RUN_BUTTON = MakeButton(Panel5, "RUN_BUTTON", RunButtonStrip());
    cancel_run = MakeButton(Panel5, "cancel_run", CancelButtonStrip());
    connect(RUN_BUTTON, &TGlintButton::clicked, this, &TForm1::RUN_BUTTONClick);
    connect(cancel_run, &TGlintButton::clicked, this, &TForm1::cancel_runClick);

    Label6 = MakeLabel(Panel5, "Label6", tr("Output Folder:"), QColor(Qt::lightGray), 13, true);
    Image12 = MakeImage(Panel5, "Image12", BoxCap(), false);
    Image11 = MakeImage(Panel5, "Image11", BoxField(), true);
    Image11->setBorder(QMargins(BoxBorder(), BoxBorder(), BoxBorder(), BoxBorder()));
    Image11->setCursor(Qt::PointingHandCursor);
    Edit1 = MakeBoxEdit(Image11, "Edit1");
    GlintButton1 = MakeButton(Panel5, "GlintButton1", BrowseButtonStrip(), tr("Browse"));
    connect(Image11, &TImage::clicked, this, &TForm1::GlintButton1Click);
    connect(GlintButton1, &TGlintButton::clicked, this, &TForm1::GlintButton1Click);
}

void TForm1::BuildMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(tr("Product overview"), this, &TForm1::ProductOverviewClick);
    PopupMenu->addAction(tr("Support via email"), this, &TForm1::SupportMailClick);
    PopupMenu->addAction(tr("Support via Twitter"), this, &TForm1::SupportTwitterClick);
    PopupMenu->addSeparator();
    PopupMenu->addAction(tr("About"), this, &TForm1::AboutClick);
}

void TForm1::BuildOpenDialog()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Several files chosen at once fill the queue.
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setOption(QFileDialog::ReadOnly, true);
    OpenDialog1->setSizeGripEnabled(true);
    const QStringList filters = {
        QStringLiteral("AVI *.avi (*.avi)"),
        QStringLiteral("MPEG *.mpg;*.mpeg;*.m1v;*.mp2 (*.mpg *.mpeg *.m1v *.mp2)"),
        QStringLiteral("Windows Media *.wmv;*.wm;*.asf (*.wmv *.wm *.asf)"),
        QStringLiteral("DVD *.vob (*.vob)"),
        QStringLiteral("MicroSoft TV *.dvr-ms (*.dvr-ms)"),
        QStringLiteral("RealMedia *.rm;*.rmvb (*.rm *.rmvb)"),
        tr("All Media (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms "
                       "*.rm *.rmvb *.mp4 *.3gp *.mov *.mkv)"),
        tr("Other Media *.* (*)"),
    };
    OpenDialog1->setNameFilters(filters);
    OpenDialog1->selectNameFilter(filters.at(6));
    velmora::ui::TidyFileDialog(*OpenDialog1);
}

void TForm1::AttachAboutBox(Tabout_form* about)
{
    about_form = about;
}

void TForm1::AttachDialogs(const Dialogs& dialogs)
{
    using velmora::dialogs::SettingsDialog;
    for (SettingsDialog* old :
         std::initializer_list<SettingsDialog*>{dialogs_.Size, dialogs_.Frames, dialogs_.Format, dialogs_.Names}) {
        if (old != nullptr) {
            disconnect(old, &SettingsDialog::ChoiceKept, this, nullptr);
        }
    }
    if (dialogs_.Frames != nullptr) {
        disconnect(dialogs_.Frames, &velmora::dialogs::TForm_frames::ContentMarksChanged, this, nullptr);
    }
    dialogs_ = dialogs;
    // A cancelled showing restores the dialog and changes no choice; OK hands the choice over.
    if (dialogs_.Size != nullptr) {
        connect(dialogs_.Size, &SettingsDialog::ChoiceKept, this, &TForm1::TakeSizeChoice);
        TakeSizeChoice();
    }
    if (dialogs_.Frames != nullptr) {
        // The dialog counts the frames chosen by number from the loaded video's frame stamps.
        dialogs_.Frames->SetFrameStampsReader([this] { return session_.FrameStamps(); });
        dialogs_.Frames->SetNamesDialog(dialogs_.Names);
        // A choice by content is looked for in the background on a decoder of its own, opened on
        // the same file; where its pictures fall shows on the seek bar.
        dialogs_.Frames->SetVideoPathReader([this] { return session_.VideoPath(); });
        connect(dialogs_.Frames, &velmora::dialogs::TForm_frames::ContentMarksChanged, this,
                [this](const std::vector<std::int64_t>& timesUs) { SeekGrip->SetMarks(timesUs, FVideoState.DurationUs); });
        connect(dialogs_.Frames, &SettingsDialog::ChoiceKept, this, &TForm1::TakeRateChoice);
        TakeRateChoice();
    }
    if (dialogs_.Names != nullptr) {
        connect(dialogs_.Names, &SettingsDialog::ChoiceKept, this, &TForm1::TakeNamesChoice);
        TakeNamesChoice();
    }
    if (dialogs_.Format != nullptr) {
        connect(dialogs_.Format, &SettingsDialog::ChoiceKept, this, &TForm1::TakeFormatChoice);
        TakeFormatChoice();
    }
}

void TForm1::TakeSizeChoice()
{
    choices_.Size = dialogs_.Size->Options();
}

void TForm1::TakeRateChoice()
{
    // The box is read in the user's locale for the count of pictures; the encoder reads the text
    // as typed.
    const std::string typed = dialogs_.Frames->PicturesPerSecondText().toStdString();
    choices_.Rate = velmora::run::PictureRate::Typed(typed, velmora::ParsePicturesPerSecond(typed, 0.0));
    // OK waits for a list the dialog can read, so a kept showing always gives a choice.
    if (const std::optional<velmora::run::FrameChoice> frames = dialogs_.Frames->Choice()) {
        choices_.Frames = *frames;
    }
}

void TForm1::TakeNamesChoice()
{
    choices_.NameTemplate = dialogs_.Names->NameTemplate();
    choices_.Index = dialogs_.Names->IndexFormat();
}

void TForm1::TakeFormatChoice()
{
    const velmora::imaging::ToneMapChoice shownBefore = choices_.Picture.ToneMap;
    choices_.Picture = dialogs_.Format->Options();
    session_.SetToneMapping(choices_.Picture.ToneMap);
    // The preview is converted afresh from the decoded frame with the new tone mapping.
    if (choices_.Picture.ToneMap != shownBefore) {
        RepaintDisplay();
    }
}

void TForm1::ChooseEffect(velmora::PictureEffect effect)
{
    choices_.Effect = effect;
    DrawEffectCaption();
    // The preview is drawn afresh from the decoded frame, so effects never stack.
    RepaintDisplay();
}

void TForm1::DrawEffectCaption()
{
    const std::string_view caption = velmora::EffectCaption(choices_.Effect);
    GlintButton5->setMYText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TForm1::SetOutputFolder(const QString& folder)
{
    choices_.OutputFolder = folder.toStdString();
    Edit1->setText(folder);
}

// ---- layout ----

void TForm1::ArrangeControls()
{
    const int w = width();
    const int h = height();
    const int displayHeight = std::max(0, h - kTopBarHeight - kBottomBarHeight);

    Panel4->setGeometry(0, 0, w, kTopBarHeight);
    Image7->setGeometry(0, 0, w, kTopBarHeight);
    Label7->setGeometry(12, 0, 84, kTopBarHeight);
    GlintButton3->move(w - 8 - GlintButton3->width(), 4);
    GlintButton4->move(GlintButton3->x() - 6 - GlintButton4->width(), 4);
    OPEN_BUTTON->move(GlintButton4->x() - 10 - OPEN_BUTTON->width(), 4);
    PlaceBox(Image10, Image1, path, 96, 5, OPEN_BUTTON->x() - 8);

    // The queue panel, while it shows, stands right of the preview.
    const int queueWidth = QueuePanelWidth();
    Panel3->setGeometry(0, kTopBarHeight, w - queueWidth, displayHeight);
    Display->setGeometry(0, 0, w - queueWidth, displayHeight);
    queuePanel_->PlaceBeside(QRect(w - queueWidth, kTopBarHeight, queueWidth, displayHeight));

    Panel5->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    Image8->setGeometry(0, 0, w, kBottomBarHeight);
    Image9->resize(w - 2 * kBarMargin, kSeekBarHeight);
    SeekGrip->CoverBar(Image9->geometry(), kSeekHitHeight);

    PlacePlayerButtons(w);
    // Left of the player buttons: the position and length over the video's summary, as the
    // start and end points stand over each other at the right.
    const int leftColumn = std::max(0, STOP_BUTTON->x() - kBarMargin - 8);
    PositionTime->setGeometry(kBarMargin, kPlayerTop + 2, leftColumn, 20);
    Label8->setGeometry(kBarMargin, kPlayerTop + 22, leftColumn, 20);
    PlaceProgressLabel();

    GlintButton8->move(w - kBarMargin - GlintButton8->width(), kPlayerTop + 5);
    Label9->setGeometry(GlintButton8->x() - 10 - 150, kPlayerTop + 2, 150, 20);
    Label12->setGeometry(GlintButton8->x() - 10 - 150, kPlayerTop + 22, 150, 20);
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PlaceOptionRow(w);

    Label6->setGeometry(kBarMargin, kOutputRowTop, 110, 26);
    GlintButton1->move(w - kBarMargin - GlintButton1->width(), kOutputRowTop);
    PlaceBox(Image12, Image11, Edit1, 128, kOutputRowTop + 1, GlintButton1->x() - 8);
    FitStartupPictureToDisplay();
}

void TForm1::PlacePlayerButtons(int w)
{
    // The group keeps the spacing of the design and its middle at the bar's middle: wide
    // windows do not pull the buttons apart.
    const int middle = static_cast<int>(velmora::RoundHalfEven(static_cast<double>(kPlayerDesignCentres[2]) * w /
                                                                 kDesignWidth));
    const std::array<TGlintButton*, 5> players = {STOP_BUTTON, PREV_BUTTON, PLAY_BUTTON, NEXT_BUTTON, CAP_BUTTON};
    for (std::size_t i = 0; i < players.size(); ++i) {
        const int centre = middle + kPlayerDesignCentres[i] - kPlayerDesignCentres[2];
        players[i]->move(centre - kPlayerSide / 2, kPlayerTop);
    }
    PAUSE_BUTTON->move(PLAY_BUTTON->pos());
}

void TForm1::PlaceOptionRow(int w)
{
    // A window narrower than the design (one fitted into a small screen) narrows the option
    // buttons and their gaps, so that the row still ends left of the Start button; a wider one
    // shares its extra width out among the four buttons, so that the row keeps reaching the
    // Start button with the gap of the design.
    const int runLeft = w - kBarMargin - RUN_BUTTON->width();
    const int optionGap = runLeft - kBarMargin - 4 * kOptionWidth >= 4 * kOptionGap ? kOptionGap : kNarrowOptionGap;
    const int optionWidth = w > kDesignWidth ? kOptionWidth + (w - kDesignWidth) / 4
                                              : std::clamp((runLeft - kBarMargin) / 4 - optionGap, kNarrowestOption,
                                                           kOptionWidth);
    int left = kBarMargin;
    for (TGlintButton* option : {GlintButton2, GlintButton5, GlintButton7, GlintButton6}) {
        if (option->width() != optionWidth) {
            option->setPicture(velmora::artwork::OptionButtonStrip(option->property(kOptionTitle).toString(), optionWidth));
        }
        option->move(left, kOptionTop);
        left += optionWidth + optionGap;
    }
    RUN_BUTTON->move(runLeft, kOptionTop);
    cancel_run->move(RUN_BUTTON->pos());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (player_) {
        player_->FormCanResize();
    }
    ArrangeControls();
    if (player_) {
        RunPlayer([](velmora::Player& p) { p.FormResize(); });
    }
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && player_) {
        const Qt::WindowStates now = windowState();
        velmora::SysCommandKind kind = velmora::SysCommandKind::Restore;
        if (now & Qt::WindowMinimized) {
            kind = velmora::SysCommandKind::Minimize;
        } else if (now & Qt::WindowMaximized) {
            kind = velmora::SysCommandKind::Maximize;
        }
        player_->SysCommand(kind);
    }
    QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        PlaceOnScreen();
        // Once the window manager has put its frame around the window, a frame larger than the
        // guess that reaches off the screen gets the window placed again.
        QTimer::singleShot(0, this, [this] {
            const QScreen* shown = screen();
            const QRect frame = frameGeometry();
            if (shown != nullptr && frame.width() > width() && !shown->availableGeometry().contains(frame)) {
                PlaceOnScreen();
            }
        });
    }
    raise();
    activateWindow();
}

void TForm1::PlaceOnScreen()
{
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return;
    }
    if (!windowSlot_) {
        windowSlot_ = std::make_unique<velmora::WindowSlot>(windowSlotFolder_);
    }
    const QRect frame = frameGeometry();
    // Until the window manager has framed the window, its frame is a guess.
    const QMargins margins = frame.width() > width() || frame.height() > height()
                                 ? QMargins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                                            frame.right() - geometry().right(), frame.bottom() - geometry().bottom())
                                 : velmora::GuessedWindowFrame();
    const velmora::MainWindowPlace place =
        velmora::PlaceMainWindow(size(), QSize(kMinimumWidth, kMinimumHeight), margins, shown->availableGeometry(),
                                 windowSlot_->Number());
    setMinimumSize(place.MinimumSize);
    resize(place.ClientSize);
    move(place.FrameTopLeft);
}

// ---- loading ----

void TForm1::Image1Click()
{
    OPEN_BUTTONClick();
}

void TForm1::LoadFileAsDropped(const QString& file)
{
    // A load inside a load (a drop while the first one handles its events) or during a run would
    // pull the decoder from under the one that uses it.
    if (file.isEmpty() || Loading() || RunUnderWay() || session_.Closing()) {
        return;
    }
    mtv = file;
    OPEN_BUTTONClick();
}

void TForm1::OPEN_BUTTONClick()
{
    if (Loading() || session_.Closing() || !session_.HasDecoder()) {
        mtv.clear();
        return;
    }
    if (mtv.isEmpty()) {
        PrepareOpenDialog();
        QStringList chosen = services_->RunOpenDialogForFiles(*OpenDialog1);
        if (chosen.isEmpty()) {
            return;
        }
        // The dialog shows a byte of a name that is no UTF-8 as U+FFFD; the file is the one it shows.
        for (QString& file : chosen) {
            file = velmora::imaging::ExistingFileShownAs(file);
        }
        if (chosen.size() > 1) {
            QueueVideos(chosen);
            return;
        }
        mtv = chosen.constFirst();
    }
    if (!loadingQueued_) {
        QueueOnly(mtv);
    }
    {
        const velmora::session::Session::LoadScope underWay(session_);
        LoadNamedFile();
    }
    ReleasePreviewWhenIdle();
}

void TForm1::LoadNamedFile()
{
    OPEN_BUTTON->setEnabled(false);
    QPalette palette = path->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::lightGray));
    path->setPalette(palette);
    path->setText(mtv);
    const std::string file = velmora::imaging::LocalFileNameBytes(mtv);
    mtv.clear();
    // Let the path box show the name before the probe holds the window.
    ProcessEvents();
    if (session_.Closing()) {
        return;
    }

    const velmora::LoadResult result = session_.Load(file);
    lastLoadProblem_ = result.Ok() ? QString() : velmora::ui::CoreText(result.Message);
    switch (result.Stage) {
    case velmora::LoadStage::LibrariesMissing:
        services_->Inform(this, velmora::ui::CoreText(result.Message));
        unsetCursor();
        OPEN_BUTTON->setEnabled(true);
        return;
    case velmora::LoadStage::OpenFailed:
        // The decoder has let the earlier file go: nothing of it can be played, captured or run
        // any more, so the window no longer shows it.
        ShowNoVideo();
        services_->Inform(this, velmora::ui::CoreText(result.Message));
        path->clear();
        unsetCursor();
        OPEN_BUTTON->setEnabled(true);
        return;
    case velmora::LoadStage::ProbeFailed:
        ShowNoVideo();
        services_->Inform(this, velmora::ui::CoreText(result.Message));
        path->clear();
        break;
    case velmora::LoadStage::Loaded:
        ShowLoadedVideo();
        break;
    }
    FinishLoad();
}

void TForm1::ShowLoadedVideo()
{
    preview_->ShowCurrentFrame();

    ShowOriginalInfo();
    ResetSizeDialogForVideo();
    choices_.Effect = velmora::PictureEffect::None;
    DrawEffectCaption();
    ResetFramesDialogForVideo();
    SetStartPointText("Start point: " + velmora::ClockText(0));
    SetEndPointText("End point: " + velmora::ClockText(FVideoState.DurationUs));

    LayOutSeekBarForVideo();
    SetPositionTime(0);
    NameLoadedFileInTitle(true);
    EnableVideoControls();
    // The new effect caption must show on the first frame too.
    RepaintDisplay();
}

void TForm1::ShowOriginalInfo()
{
    Label8->setText(velmora::ui::WithTranslatedLead(QString::fromStdString(velmora::OriginalInfoText(FVideoState)), kOriginalInfoLead, "TForm1"));
}

void TForm1::ShowNoVideo()
{
    // A playback loop under way (the load came from a drop while playing) ends at its next test.
    if (player_ && !player_->PlayerStopped()) {
        player_->PAUSE_BUTTONClick();
    }
    FVideoState = velmora::VideoState();
    Label8->setText(tr("Original Info: Unknown"));
    SetStartPointText("Start point: " + velmora::ClockText(0));
    SetEndPointText("End point: " + velmora::ClockText(0));
    // The captions that described the video go back to their start-up texts.
    GlintButton2->setMYText(QStringLiteral("None"));
    GlintButton7->setMYText(QStringLiteral("None"));
    SetProgressWidth(0);
    for (QWidget* piece :
         std::initializer_list<QWidget*>{Image_pro, Image9, Panel1, Panel2, work_image, SeekGrip, PositionTime}) {
        piece->hide();
    }
    NameLoadedFileInTitle(false);
    ApplyPhase(velmora::WindowPhase::NoVideo);
    // The load is still under way: Load answers again once it has finished.
    OPEN_BUTTON->setEnabled(false);
    if (preview_) {
        preview_->UseStartupPicture();
    }
    RepaintDisplay();
}

void TForm1::LayOutSeekBarForVideo()
{
    work_image->show();
    FVideoState.CurrentFrame = 0;
    SetProgressWidth(0);
    SetStartMarkerLeft(8);
    SetEndMarkerLeft(Image9->x() + Image9->width());
    const velmora::WorkAreaPlacement area = velmora::WorkArea(StartMarkerLeft(), EndMarkerLeft());
    SetWorkArea(area.Left, area.Width);
    for (QWidget* piece :
         std::initializer_list<QWidget*>{Image_pro, Image9, Panel1, Panel2, work_image, SeekGrip, PositionTime}) {
        piece->show();
    }
    SeekGrip->raise();
    Panel1->raise();
    Panel2->raise();
}

void TForm1::EnableVideoControls()
{
    ApplyPhase(velmora::WindowPhase::Loaded);
    // The load is still under way: Load answers again once it has finished.
    OPEN_BUTTON->setEnabled(false);
}

void TForm1::ApplyPhase(velmora::WindowPhase phase)
{
    const velmora::ControlStates states = velmora::ControlsFor(phase);
    const auto enable = [](std::initializer_list<QWidget*> controls, bool enabled) {
        for (QWidget* control : controls) {
            control->setEnabled(enabled);
        }
    };
    enable({OPEN_BUTTON}, states.Load);
    enable({Panel4}, states.TopBar);
    enable({GlintButton1}, states.OutputFolder);
    enable({PLAY_BUTTON, PAUSE_BUTTON, STOP_BUTTON}, states.Transport);
    enable({PREV_BUTTON, NEXT_BUTTON}, states.FrameSteps);
    enable({CAP_BUTTON}, states.Capture);
    enable({GlintButton2, GlintButton5, GlintButton6, GlintButton7}, states.Settings);
    enable({GlintButton8}, states.TimeWindow);
    enable({RUN_BUTTON}, states.Run);
}

void TForm1::FinishLoad()
{
    ProcessEvents();
    OPEN_BUTTON->setEnabled(true);
    unsetCursor();
    Display->setCursor(Qt::PointingHandCursor);
    // A loaded video takes the keys: Space plays and pauses it.
    if (FVideoState.HasVideo()) {
        Display->setFocus(Qt::OtherFocusReason);
    }
}

// ---- drops ----

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            // The path's bytes as the address spells them: a byte that is no UTF-8 (%E9) stays one.
            const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            files << velmora::imaging::LocalFileNameText(path.toStdString());
        }
    }
    return files;
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // One file loads as it always did; several files or a folder fill the queue.
    if (files.size() == 1 && !QFileInfo(files.constFirst()).isDir()) {
        LoadFileAsDropped(files.constFirst());
    } else {
        QueueVideos(files);
    }
}

// ---- output folder, help, menu ----

void TForm1::GlintButton1Click()
{
    if (RunUnderWay()) {
        return;
    }
    const QString chosen = services_->ChooseFolder(this, tr(kFolderPrompt), OutputFolderBrowserStart());
    ProcessEvents();
    if (chosen.isEmpty()) {
        return;
    }
    SetOutputFolder(velmora::settings::WithTrailingSeparator(chosen));
    const velmora::settings::SetupFile ini(FSettingsFolder);
    if (FSettingsFolder.isEmpty()) {
        services_->Inform(this, tr("The output folder is used until Velmora ends: no folder can keep the settings."));
    } else if (!velmora::settings::WriteFolder(ini, velmora::settings::kOutputDir,
                                               QString::fromStdString(choices_.OutputFolder))) {
        services_->Inform(this, tr("The output folder could not be saved in %1.").arg(ini.FilePath()));
    }
}

void TForm1::OpenLink(const QUrl& url)
{
    if (!services_->OpenUrl(url)) {
        services_->Inform(this, tr("Velmora could not open %1: no program for it could be started.")
                                    .arg(url.toDisplayString(QUrl::PreferLocalFile)));
    }
}

void TForm1::GlintButton4Click()
{
    OpenLink(velmora::links::HelpUrl());
}

void TForm1::GlintButton3Click()
{
    PopupMenu->popup(GlintButton3->mapToGlobal(QPoint(0, 20)));
}

void TForm1::ProductOverviewClick()
{
    OpenLink(velmora::links::OverviewUrl());
}

void TForm1::SupportMailClick()
{
    OpenLink(velmora::links::SupportMailUrl());
}

void TForm1::SupportTwitterClick()
{
    OpenLink(velmora::links::SupportTwitterUrl());
}

void TForm1::AboutClick()
{
    if (about_form == nullptr) {
        return;
    }
    about_form->move(x() + width() / 2 - about_form->width() / 2, y() + height() / 2 - about_form->height() / 2);
    about_form->exec();
}

// ---- closing ----

void TForm1::closeEvent(QCloseEvent* event)
{
    session_.BeginClosing();
    // A run under way stops after its current picture; the decoder goes when it has returned.
    cancel_runClick();
    Timer1.stop();
    if (player_) {
        player_->StopForClose();
    }
    RemoveMarkerHook();
    ReleasePreviewWhenIdle();
    event->accept();
}

void TForm1::ReleasePreviewWhenIdle()
{
    session_.ReleaseWhenIdle(player_ && player_->Busy(), [this] {
        player_.reset();
        preview_ = nullptr;
    });
}

void TForm1::RunPlayer(const std::function<void(velmora::Player&)>& handler)
{
    if (!player_ || session_.Closing()) {
        return;
    }
    handler(*player_);
    ReleasePreviewWhenIdle();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() && event->key() == Qt::Key_Escape) {
        return;
    }
    // I and O set the start and end point at the picture shown.
    if ((event->key() == Qt::Key_I || event->key() == Qt::Key_O) &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        if (timeWindow_ && !session_.Closing()) {
            if (event->key() == Qt::Key_I) {
                timeWindow_->SetStartAtShownPicture();
            } else {
                timeWindow_->SetEndAtShownPicture();
            }
        }
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    velmora::PlayerKey key = velmora::PlayerKey::Other;
    switch (event->key()) {
    case Qt::Key_Space:
        key = velmora::PlayerKey::Space;
        break;
    case Qt::Key_Escape:
        key = velmora::PlayerKey::Escape;
        break;
    case Qt::Key_Left:
        key = shift ? velmora::PlayerKey::SecondBack : velmora::PlayerKey::FrameBack;
        break;
    case Qt::Key_Right:
        key = shift ? velmora::PlayerKey::SecondForward : velmora::PlayerKey::FrameForward;
        break;
    case Qt::Key_Home:
        key = velmora::PlayerKey::StartPoint;
        break;
    case Qt::Key_End:
        key = velmora::PlayerKey::EndPoint;
        break;
    default:
        break;
    }
    RunPlayer([key](velmora::Player& p) { p.FormKeyDown(key); });
}

void TForm1::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        return;
    }
    const velmora::PlayerKey key = event->key() == Qt::Key_Escape ? velmora::PlayerKey::Escape : velmora::PlayerKey::Other;
    RunPlayer([key](velmora::Player& p) { p.FormKeyUp(key); });
}

// ---- the player's view ----

void TForm1::ShowPlayButton(bool play)
{
    // The focus on the one goes over to the other that takes its place.
    const bool focused = focusWidget() == PLAY_BUTTON || focusWidget() == PAUSE_BUTTON;
    PLAY_BUTTON->setVisible(play);
    PAUSE_BUTTON->setVisible(!play);
    if (focused) {
        (play ? PLAY_BUTTON : PAUSE_BUTTON)->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::EnableFrameButtons(bool enabled)
{
    // A playback loop that ends after a failed load inside it finds no video any more.
    if (!FVideoState.HasVideo()) {
        ApplyPhase(velmora::WindowPhase::NoVideo);
        return;
    }
    ApplyPhase(enabled ? velmora::WindowPhase::Loaded : velmora::WindowPhase::Playing);
}

void TForm1::SetPositionTimer(bool running)
{
    if (running) {
        Timer1.start();
    } else {
        Timer1.stop();
    }
}

bool TForm1::RunUnderWay() const
{
    // The engine knows: it is converting from its first check to its last step. A run of the
    // queue lasts from its Start to the end of its last video.
    return session_.Converting() || queueRunning_;
}

int TForm1::SeekBarWidth() const
{
    return Image9->width();
}

void TForm1::SetProgressWidth(int width)
{
    Image_pro->resize(std::max(0, width), kSeekBarHeight);
    SeekGrip->SetPlayheadX(FVideoState.HasVideo() ? std::max(0, width) : -1);
}

int TForm1::StartMarkerLeft() const
{
    return Panel1->x();
}

int TForm1::EndMarkerLeft() const
{
    return Panel2->x();
}

void TForm1::SetStartMarkerLeft(int left)
{
    Panel1->move(left, kMarkerTop);
}

void TForm1::SetEndMarkerLeft(int left)
{
    Panel2->move(left, kMarkerTop);
}

void TForm1::SetWorkArea(int left, int width)
{
    work_image->setGeometry(left, kWorkStripTop, std::max(0, width), kWorkStripHeight);
}

void TForm1::SetStartPointText(const std::string& text)
{
    Label9->setText(velmora::ui::WithTranslatedLead(QString::fromStdString(text), kStartPointLead, "TForm1"));
}

void TForm1::SetEndPointText(const std::string& text)
{
    Label12->setText(velmora::ui::WithTranslatedLead(QString::fromStdString(text), kEndPointLead, "TForm1"));
}

void TForm1::RepaintDisplay()
{
    if (player_) {
        player_->DisplayPaint();
    }
}

// ---- the preview's host ----

void TForm1::ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm1::WaitForEvents(int maxMs)
{
    if (maxMs <= 0) {
        return;
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return;
    }
    // A one-shot timer bounds the wait; any event that arrives earlier ends it.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxMs);
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

velmora::DisplaySize TForm1::DisplayArea() const
{
    return {Display->width(), Display->height()};
}

void TForm1::PresentDisplay(const velmora::imaging::Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    Display->setPicture(velmora::ui::ImageFromPicture(picture));
    Display->repaint();
}

// ---- collaborators with their own windows ----

void TForm1::ResetSizeDialogForVideo()
{
    // The dialog takes the video's size into its edits and puts it on the Output Size button; the
    // choice is the video's own size again.
    if (dialogs_.Size != nullptr) {
        dialogs_.Size->ApplyLoadedVideo();
        TakeSizeChoice();
    }
}

void TForm1::ResetFramesDialogForVideo()
{
    // The dialog recounts from its own pictures-per-second box, writes its labels and the Frames
    // button's caption.
    if (dialogs_.Frames != nullptr) {
        dialogs_.Frames->ApplyLoadedVideo();
    }
}

void TForm1::ShowSizeDialog()
{
    if (!RunUnderWay() && dialogs_.Size != nullptr) {
        dialogs_.Size->exec();
    }
}

void TForm1::ShowEffectPicker()
{
    if (!RunUnderWay() && dialogs_.Effects != nullptr) {
        dialogs_.Effects->SetCurrentEffect(choices_.Effect);
        dialogs_.Effects->exec();
    }
}

void TForm1::ShowFramesDialog()
{
    if (!RunUnderWay() && dialogs_.Frames != nullptr) {
        dialogs_.Frames->exec();
    }
}

void TForm1::ShowFormatDialog()
{
    if (!RunUnderWay() && dialogs_.Format != nullptr) {
        dialogs_.Format->exec();
    }
}

void TForm1::ShowTimeDialog()
{
    if (!RunUnderWay() && dialogs_.Time != nullptr) {
        dialogs_.Time->FillFromTimeWindow();
        dialogs_.Time->exec();
    }
}

void TForm1::SetTimeWindowFromDialog(std::int64_t startUs, std::int64_t endUs)
{
    if (timeWindow_) {
        timeWindow_->SetFromDialog(startUs, endUs);
    }
}

bool TForm1::PlayButtonEnabled() const
{
    return PLAY_BUTTON->isEnabled();
}

int TForm1::BottomBarWidth() const
{
    return Image8->width();
}

void TForm1::ShowBusyCursor(bool busy)
{
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void TForm1::RecountPictures()
{
    if (dialogs_.Frames != nullptr) {
        dialogs_.Frames->RecountFromTimeWindow();
    }
}

void TForm1::InstallMarkerHook()
{
    markerHook_ = std::make_unique<velmora::MarkerHook>(*Panel1, *Panel2, *timeWindow_);
    markerHook_->Install();
}

void TForm1::RemoveMarkerHook()
{
    if (markerHook_) {
        markerHook_->Remove();
    }
}
