// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's queue of videos: several files opened or dropped at once (or a folder) fill
// the queue panel beside the preview, the first one loaded as a single video is; Start then runs
// them one after the other with the window's choices, each over its own time window. A queue of
// one video is the window as it always was: no panel.
#include "app/MainWindow.h"
#include "app/QueuePanel.h"
#include "app/QueueRunHost.h"
#include "app/VideoQueue.h"
#include "app/WindowRunHost.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "dialogs/FormatDialog.h"
#include "imaging/LocalFileName.h"
#include "imaging/OutputFormats.h"
#include "media/MediaKind.h"
#include "media/FfmpegDecoder.h"
#include "run/BatchNaming.h"
#include "run/OutputNaming.h"
#include "run/RunProgress.h"
#include "run/VideoCollection.h"
#include "ui/CoreTexts.h"
#include "video/ClockText.h"
#include "video/Player.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// The length of a video about to be queued, read by a decoder of its own so that the loaded
// video stays as it is; none when the file cannot be read as a video.
std::optional<std::int64_t> LengthOf(const std::string& file)
{
    velmora::media::FfmpegDecoder decoder(1);
    velmora::VideoState state;
    if (!velmora::LoadVideo(decoder, file, state).Ok()) {
        return std::nullopt;
    }
    return state.DurationUs;
}

} // namespace

void TForm1::BuildQueuePanel()
{
    queue_ = std::make_unique<velmora::VideoQueue>();
    queuePanel_ = new QueuePanel(this);
    queuePanel_->hide();
    connect(queuePanel_, &QueuePanel::VideoChosen, this, [this](int index) { ChooseQueuedVideo(index); });
    connect(queuePanel_, &QueuePanel::RemoveChosen, this, [this](int index) { RemoveQueuedVideo(index); });
    connect(queuePanel_, &QueuePanel::ClearChosen, this, [this] { ClearQueue(); });
}

int TForm1::QueuePanelWidth() const
{
    if (queuePanel_ == nullptr || queuePanel_->isHidden()) {
        return 0;
    }
    // A narrow window keeps at least two thirds of its width for the preview.
    return std::min(QueuePanel::kWidth, width() / 3);
}

void TForm1::ShowQueue()
{
    const bool several = queue_->Size() > 1;
    if (several) {
        queuePanel_->ShowQueue(*queue_);
    }
    if (several == !queuePanel_->isHidden()) {
        return;
    }
    queuePanel_->setVisible(several);
    // The preview takes the width the panel leaves, as on a resize of the window.
    if (player_) {
        player_->FormCanResize();
    }
    ArrangeControls();
    RunPlayer([](velmora::Player& p) { p.FormResize(); });
}

void TForm1::QueueOnly(const QString& file)
{
    velmora::QueuedVideo video;
    video.Path = velmora::imaging::LocalFileNameBytes(file);
    queue_->Replace({std::move(video)});
    ShowQueue();
}

void TForm1::QueueVideos(const QStringList& files)
{
    if (files.isEmpty() || Loading() || RunUnderWay() || session_.Closing()) {
        return;
    }
    std::vector<std::string> named;
    for (const QString& file : files) {
        named.push_back(velmora::imaging::LocalFileNameBytes(file));
    }
    // The videos as the command line collects them: a named file whatever it holds (its load says
    // what is wrong with it), the videos FFmpeg finds directly in a named folder. They stay in the
    // order they were named in, a folder's in the order of their names.
    velmora::run::VideoCollection collected;
    for (const std::string& path : named) {
        const velmora::run::VideoCollection ofPath = velmora::run::CollectVideos(
            {path}, false, [](const std::string& file) { return velmora::media::ProbeMediaKind(file); });
        for (const velmora::run::CollectedVideo& video : ofPath.Videos) {
            const bool taken = std::any_of(collected.Videos.begin(), collected.Videos.end(),
                                           [&](const velmora::run::CollectedVideo& had) { return had.Path == video.Path; });
            if (!taken) {
                collected.Videos.push_back(video);
            }
        }
    }
    if (collected.Videos.size() <= 1) {
        // One video, or none to be found: the load as of a single file, which says what is wrong.
        LoadFileAsDropped(collected.Videos.empty() ? files.constFirst()
                                                   : velmora::imaging::LocalFileNameText(collected.Videos.front().Path));
        return;
    }
    std::vector<velmora::QueuedVideo> queued;
    for (const velmora::run::CollectedVideo& found : collected.Videos) {
        velmora::QueuedVideo video;
        video.Path = found.Path;
        video.DurationUs = LengthOf(found.Path);
        queued.push_back(std::move(video));
    }
    queue_->Replace(std::move(queued));
    ShowQueue();
    // The first video is loaded as a single video always was.
    mtv = velmora::imaging::LocalFileNameText(collected.Videos.front().Path);
    loadingQueued_ = true;
    lastLoadProblem_.clear();
    OPEN_BUTTONClick();
    loadingQueued_ = false;
    if (!lastLoadProblem_.isEmpty() && queue_->Size() > 0) {
        // Told as a single video's failed load is, and kept in its row; a click on another row
        // loads that one.
        queue_->At(0).State = velmora::QueuedState::Failed;
        queue_->At(0).Problem = lastLoadProblem_.toStdString();
        queuePanel_->ShowRow(*queue_, 0);
    }
}

void TForm1::NoteLoadedWindow()
{
    if (FVideoState.HasVideo()) {
        queue_->NoteLoadedWindow(FVideoState.StartPointUs, FVideoState.EndPointUs, FVideoState.DurationUs);
    }
}

QString TForm1::LoadQueued(std::size_t index)
{
    if (!preview_ || session_.Closing() || index >= queue_->Size()) {
        return {};
    }
    if (player_ && !player_->PlayerStopped()) {
        player_->PAUSE_BUTTONClick();
    }
    const velmora::QueuedVideo& video = queue_->At(index);
    queue_->SetLoaded(index);
    const velmora::LoadResult result = [&] {
        const velmora::session::Session::LoadScope underWay(session_);
        path->setText(velmora::imaging::LocalFileNameText(video.Path));
        return session_.Load(video.Path);
    }();
    if (!result.Ok()) {
        if (result.Stage != velmora::LoadStage::LibrariesMissing) {
            ShowNoVideo();
            path->clear();
        }
        if (RunUnderWay()) {
            ShowRunLocked();
        } else {
            OPEN_BUTTON->setEnabled(true);
        }
        return velmora::ui::CoreText(result.Message);
    }
    // The queue shares the window's choices: unlike a new video, a queued one keeps the effect
    // and a size the user typed. The video's own size follows the video.
    preview_->ShowCurrentFrame();
    ShowOriginalInfo();
    if (choices_.Size.OriginalSize) {
        ResetSizeDialogForVideo();
    }
    ResetFramesDialogForVideo();
    SetStartPointText("Start point: " + velmora::ClockText(0));
    SetEndPointText("End point: " + velmora::ClockText(FVideoState.DurationUs));
    LayOutSeekBarForVideo();
    if (video.Window) {
        SetTimeWindowFromDialog(video.Window->StartUs, video.Window->EndUs);
    }
    if (RunUnderWay()) {
        ShowRunLocked();
    } else {
        ApplyPhase(velmora::WindowPhase::Loaded);
        Display->setCursor(Qt::PointingHandCursor);
    }
    RepaintDisplay();
    return {};
}

void TForm1::ChooseQueuedVideo(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= queue_->Size() || Loading() || RunUnderWay() ||
        session_.Closing()) {
        return;
    }
    const auto chosen = static_cast<std::size_t>(index);
    if (chosen == queue_->Loaded() && FVideoState.HasVideo()) {
        return;
    }
    // The markers belong to the video they were set on: they wait in its row for its return.
    NoteLoadedWindow();
    const QString problem = LoadQueued(chosen);
    if (!problem.isEmpty()) {
        velmora::QueuedVideo& video = queue_->At(chosen);
        video.State = velmora::QueuedState::Failed;
        video.Problem = problem.toStdString();
        queuePanel_->ShowRow(*queue_, chosen);
        services_->Inform(this, problem);
    }
    ReleasePreviewWhenIdle();
}

void TForm1::RemoveQueuedVideo(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= queue_->Size() || queue_->Size() < 2 || Loading() ||
        RunUnderWay()) {
        return;
    }
    const bool wasLoaded = static_cast<std::size_t>(index) == queue_->Loaded();
    queue_->Remove(static_cast<std::size_t>(index));
    ShowQueue();
    if (wasLoaded) {
        // The loaded video left the queue: its neighbour takes its place in the preview.
        LoadQueued(queue_->Loaded());
        ReleasePreviewWhenIdle();
    }
}

void TForm1::ClearQueue()
{
    if (Loading() || RunUnderWay()) {
        return;
    }
    queue_->KeepOnlyLoaded();
    ShowQueue();
}

bool TForm1::RunsQueue() const
{
    return queue_ && queue_->Size() > 1;
}

void TForm1::ShowQueueProgress(const velmora::run::RunProgress& progress)
{
    queuePanel_->ShowTotal(queueDone_, queueTotal_, velmora::run::PercentOf(progress) / 100.0);
}

void TForm1::RunQueue()
{
    std::vector<velmora::run::CollectedVideo> videos;
    for (const velmora::QueuedVideo& video : queue_->Videos()) {
        videos.push_back({.Path = video.Path, .Below = {}, .Named = true});
    }
    // Two videos never write over each other's pictures: as on the command line without its own
    // folder for each video, the queue does not start.
    const bool oneFile =
        velmora::imaging::WritesOneFile(velmora::imaging::WrittenOutputFormat(choices_.Picture.FormatIndex).Format);
    if (const auto clash = velmora::run::FindNameClash(videos, false, choices_.NameTemplate, oneFile)) {
        services_->Inform(
            this, tr("The pictures of \"%1\" and \"%2\" would take the same names in the output folder. Take one "
                     "of them out of the queue, or rename one of the videos.")
                      .arg(velmora::imaging::LocalFileNameText(velmora::run::FileNamePart(clash->First)),
                           velmora::imaging::LocalFileNameText(velmora::run::FileNamePart(clash->Second))));
        return;
    }
    NoteLoadedWindow();
    const std::size_t shownBefore = queue_->Loaded();
    const std::vector<std::size_t> order = queue_->ToRun();
    for (const std::size_t index : order) {
        velmora::QueuedVideo& video = queue_->At(index);
        video.State = velmora::QueuedState::Queued;
        video.Written = 0;
        video.Problem.clear();
    }
    queuePanel_->ShowQueue(*queue_);
    queueRunning_ = true;
    queueCancelled_ = false;
    queueDone_ = 0;
    queueTotal_ = static_cast<int>(order.size());
    queuePanel_->SetRunning(true);
    queuePanel_->ShowTotal(0, queueTotal_, 0.0);
    ShowRunLocked();

    int finished = 0;
    int failed = 0;
    bool stopped = false;
    QString folderProblem;
    std::string lastWritten;
    std::optional<double> aniDelay;
    std::size_t next = 0;
    for (; next < order.size(); ++next) {
        if (queueCancelled_ || !preview_ || session_.Closing()) {
            stopped = true;
            break;
        }
        const std::size_t index = order[next];
        velmora::QueuedVideo& video = queue_->At(index);
        video.State = velmora::QueuedState::Running;
        video.Written = 0;
        queuePanel_->ShowRow(*queue_, index);
        queuePanel_->ShowTotal(queueDone_, queueTotal_, 0.0);
        QString problem;
        if (index != queue_->Loaded() || !FVideoState.HasVideo()) {
            problem = LoadQueued(index);
            queuePanel_->ShowRow(*queue_, index);
        }
        if (problem.isEmpty()) {
            problem = FrameChoiceRefusal();
        }
        if (!problem.isEmpty()) {
            video.State = velmora::QueuedState::Failed;
            video.Problem = problem.toStdString();
            ++failed;
            ++queueDone_;
            queuePanel_->ShowRow(*queue_, index);
            continue;
        }
        const velmora::run::RunReport report = session_.Run(choices_, *queueRunHost_);
        const QString messages = queueRunHost_->TakeMessages().join(QLatin1Char('\n'));
        video.Written = report.Written;
        video.Problem = messages.toStdString();
        if (!report.LastWrittenFile.empty()) {
            lastWritten = report.LastWrittenFile;
        }
        if (report.AniDelaySeconds) {
            aniDelay = report.AniDelaySeconds;
        }
        switch (report.Outcome) {
        case velmora::run::RunOutcome::Finished:
            video.State = report.HasProblems() ? velmora::QueuedState::DoneWithProblems : velmora::QueuedState::Done;
            ++finished;
            break;
        case velmora::run::RunOutcome::Cancelled:
            video.State = velmora::QueuedState::Cancelled;
            stopped = true;
            break;
        case velmora::run::RunOutcome::OutputFolderError:
            // The output folder is every video's: the others would fail the same way.
            video.State = velmora::QueuedState::NotRun;
            folderProblem = messages;
            stopped = true;
            break;
        case velmora::run::RunOutcome::NotStarted:
        case velmora::run::RunOutcome::Failed:
            video.State = velmora::QueuedState::Failed;
            ++failed;
            break;
        }
        if (!stopped) {
            ++queueDone_;
        }
        queuePanel_->ShowRow(*queue_, index);
        if (stopped) {
            ++next;
            break;
        }
    }
    for (; next < order.size(); ++next) {
        velmora::QueuedVideo& video = queue_->At(order[next]);
        if (video.State == velmora::QueuedState::Queued) {
            video.State = velmora::QueuedState::NotRun;
        }
    }
    // The video shown before Start is shown again, with its own markers.
    if (queue_->Loaded() != shownBefore && preview_ && !session_.Closing()) {
        LoadQueued(shownBefore);
    }
    queueRunning_ = false;
    queuePanel_->SetRunning(false);
    queuePanel_->ShowQueue(*queue_);
    queuePanel_->ShowTotal(queueDone_, queueTotal_, 0.0);
    if (session_.Closing()) {
        return;
    }
    ShowRunUnlocked();
    if (!FVideoState.HasVideo()) {
        ShowNoVideo();
        OPEN_BUTTON->setEnabled(true);
    }
    if (dialogs_.Format != nullptr && aniDelay) {
        dialogs_.Format->WriteBackAniDelay(*aniDelay);
        TakeFormatChoice();
    }
    if (!folderProblem.isEmpty()) {
        services_->Inform(this, folderProblem);
        return;
    }
    if (stopped) {
        return;
    }
    // The folder the pictures went to, named without its trailing separator.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(
        QString::fromStdString(choices_.OutputFolder) + QLatin1String(velmora::run::kOutputSubfolder)));
    if (finished == 0) {
        services_->InformTips(this, tr("No video of the queue could be converted; each row says why."));
        return;
    }
    QString question = tr("The queue has been finished: %1 of %2 videos converted.").arg(finished).arg(order.size());
    if (failed > 0) {
        question += QLatin1Char('\n') + (failed == 1 ? tr("1 video could not be converted; its row says why.")
                                                    : tr("%1 videos could not be converted; their rows say why.").arg(failed));
    }
    question += QLatin1Char('\n') + tr("The pictures are in %1.").arg(folder) + QLatin1Char('\n') +
                tr("Do you want to open the output folder?");
    if (services_->AskTips(this, question)) {
        runHost_->OpenOutput(lastWritten.empty() ? folder.toStdString() : lastWritten);
    }
}
