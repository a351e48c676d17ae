// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a video: start-up state, layout and resizing, output folder, menu and
// help, about box.
#include "mainwindow_fixture.h"

#include "app/AboutBox.h"
#include "app/Links.h"
#include "controls/PictureBox.h"
#include "support/FifoWatch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace velmora::windowtest {
namespace {

// Gives an empty string when the file can't be opened, so a missing file and an empty one look the
// same to the caller. A test that must tell them apart asks QFile::exists as well.
QString ReadFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(in.readAll());
}

TEST_F(MainWindowTest, StartsWithItsCaptionsHintsAndDisabledButtons)
{
    EXPECT_EQ(window->windowTitle(), "Velmora");
    EXPECT_EQ(window->size(), QSize(903, 669));
    EXPECT_EQ(window->minimumSize(), QSize(880, 500));

    EXPECT_EQ(LabelText("Label7"), "Load Video:");
    EXPECT_EQ(EditText("path"), "Please click the right \"Load\" button to add your video.");
    EXPECT_EQ(LabelText("Label8"), "Original Info: Unknown");
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:00");
    EXPECT_EQ(LabelText("Label12"), "End point: 00:00:00");
    EXPECT_EQ(LabelText("Label6"), "Output Folder:");
    EXPECT_EQ(LabelText("Label11"), "0%");
    // isHidden() asks whether the widget itself was hidden, not whether it can be seen. A child in
    // a parent that isn't shown yet would still count as not hidden, so the check doesn't depend
    // on the window being on the screen.
    EXPECT_TRUE(Child<QLabel>("Label11")->isHidden());

    struct Caption { const char* button; const char* text; };
    for (const Caption& c : {Caption{"GlintButton2", "None"}, Caption{"GlintButton5", "None"},
                             Caption{"GlintButton7", "None"}, Caption{"GlintButton6", "JPG"}}) {
        EXPECT_EQ(Button(c.button)->MYText(), c.text) << c.button;
        EXPECT_EQ(Button(c.button)->size(), QSize(160, 60)) << c.button;
    }
    struct Hint { const char* button; const char* text; };
    for (const Hint& h : {Hint{"GlintButton4", "Help"}, Hint{"GlintButton3", "Menu"}, Hint{"STOP_BUTTON", "Stop"},
                          Hint{"PREV_BUTTON", "Move start point back"}, Hint{"PLAY_BUTTON", "Play"},
                          Hint{"PAUSE_BUTTON", "Pause"}, Hint{"NEXT_BUTTON", "Move end point forward"},
                          Hint{"CAP_BUTTON", "Capture"}}) {
        EXPECT_EQ(Button(h.button)->toolTip(), h.text) << h.button;
    }
    for (const char* name : {"PLAY_BUTTON", "PAUSE_BUTTON", "STOP_BUTTON", "PREV_BUTTON", "NEXT_BUTTON", "CAP_BUTTON",
                             "GlintButton2", "GlintButton5", "GlintButton6", "GlintButton7", "GlintButton8",
                             "RUN_BUTTON"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    for (const char* name : {"OPEN_BUTTON", "GlintButton1", "GlintButton3", "GlintButton4"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Button("PAUSE_BUTTON")->isHidden());
    // PAUSE_BUTTON lies exactly on PLAY_BUTTON, and cancel_run on RUN_BUTTON. Each pair shares one
    // spot, so one of the two has to be hidden; moving one button of a pair means moving the other
    // as well.
    EXPECT_EQ(Button("PAUSE_BUTTON")->pos(), Button("PLAY_BUTTON")->pos());
    EXPECT_TRUE(Button("cancel_run")->isHidden());
    EXPECT_EQ(Button("cancel_run")->pos(), Button("RUN_BUTTON")->pos());
    for (const char* name : {"Image9", "Image_pro", "work_image"}) {
        EXPECT_TRUE(Child<TImage>(name)->isHidden()) << name;
    }
    EXPECT_TRUE(Child<QWidget>("Panel1")->isHidden());
    EXPECT_TRUE(Child<QWidget>("Panel2")->isHidden());
    // The boxes never take input.
    EXPECT_FALSE(Child<QLineEdit>("path")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("Edit1")->isEnabled());

    // The three regions.
    EXPECT_EQ(Child<QWidget>("Panel4")->geometry(), QRect(0, 0, 903, 34));
    EXPECT_EQ(Child<QWidget>("Panel5")->geometry(), QRect(0, 669 - 189, 903, 189));
    EXPECT_EQ(Child<QWidget>("Panel3")->geometry(), QRect(0, 34, 903, 669 - 34 - 189));
}

TEST_F(MainWindowTest, DisplayIsFilledByTheStartupPictureAtEverySize)
{
    for (const QSize size : {QSize(903, 669), QSize(880, 500), QSize(1400, 1000)}) {
        // The picture is read right after the resize, with no wait in between, so the display has
        // to renew it while the resize is handled and not at some later paint.
        window->resize(size);
        const auto* display = Child<TPaintBox>("Display");
        const QImage shown = display->Picture();
        // Ends the test on a mismatch, because the samples below take their coordinates from the
        // picture and are meant to lie on the display's own edges.
        ASSERT_EQ(shown.size(), display->size()) << size.width();
        // The picture reaches every edge: no black bands above, below or beside it.
        for (int x = 0; x < shown.width(); x += 50) {
            EXPECT_NE(shown.pixelColor(x, 0), QColor(Qt::black)) << size.width() << " top " << x;
            EXPECT_NE(shown.pixelColor(x, shown.height() - 1), QColor(Qt::black)) << size.width() << " bottom " << x;
        }
        for (int y = 0; y < shown.height(); y += 50) {
            EXPECT_NE(shown.pixelColor(0, y), QColor(Qt::black)) << size.width() << " left " << y;
            EXPECT_NE(shown.pixelColor(shown.width() - 1, y), QColor(Qt::black)) << size.width() << " right " << y;
        }
        // Counts bright pixels in the 40 rows around the middle; in a picture 400 high these are
        // rows 180 to 219. Lightness runs from 0 to 255, so the limit of 150 picks out light text,
        // and more than 500 such pixels are needed, which a few stray highlights don't reach.
        int lit = 0;
        for (int y = shown.height() / 2 - 20; y < shown.height() / 2 + 20; ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                lit += shown.pixelColor(x, y).lightness() > 150 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 500) << "the invitation's text stands in the middle at " << size.width();
        // The arrow's head stands right below the Load button.
        const TGlintButton* load = Button("OPEN_BUTTON");
        // A column in window coordinates, used below as a column of the display's picture. The two
        // agree as long as the display starts at the window's left edge.
        const int loadCentre = load->mapTo(window.get(), load->rect().center()).x();
        const QColor head = shown.pixelColor(loadCentre, 18);
        // High blue together with low red means a blue pixel; white or light grey would pass the
        // first check but fail the second.
        EXPECT_GT(head.blue(), 150) << size.width();
        EXPECT_LT(head.red(), 120) << size.width();
    }
}

TEST_F(MainWindowTest, ResizingStretchesTheBoxesAndKeepsButtonsInPlace)
{
    // Takes the centres afresh from the current geometry, so the same lambda serves before and
    // after a resize. Index 2 is PLAY_BUTTON, which the checks below use as the group's middle.
    const auto playerCentres = [this] {
        std::vector<double> centres;
        for (const char* name : {"STOP_BUTTON", "PREV_BUTTON", "PLAY_BUTTON", "NEXT_BUTTON", "CAP_BUTTON"}) {
            // QRect::center() gives a whole pixel, and the half moves it to that pixel's middle. A
            // button 5 wide at x 10 covers pixels 10 to 14; center() says 12, and its true centre
            // is 12.5.
            centres.push_back(Button(name)->geometry().center().x() + 0.5);
        }
        return centres;
    };
    // Must be taken before the first resize: the proportion below divides these centres by the
    // starting width of 903.
    const std::vector<double> before = playerCentres();
    for (const QSize size : {QSize(1300, 800), QSize(880, 500)}) {
        window->resize(size);
        const int w = size.width();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the outer
        // edge. At a width of 880 this button ends at 872, while RUN_BUTTON and GlintButton1 end
        // at 863.
        EXPECT_EQ(Button("GlintButton3")->geometry().right() + 1, w - 8);
        EXPECT_LT(Button("GlintButton4")->geometry().right(), Button("GlintButton3")->x());
        EXPECT_LT(Button("OPEN_BUTTON")->geometry().right(), Button("GlintButton4")->x());
        EXPECT_EQ(Child<TImage>("Image1")->geometry().right() + 1, Button("OPEN_BUTTON")->x() - 8);
        EXPECT_EQ(Child<TImage>("Image9")->width(), w - 34);
        EXPECT_EQ(Button("RUN_BUTTON")->geometry().right() + 1, w - 17);
        EXPECT_EQ(Button("GlintButton1")->geometry().right() + 1, w - 17);
        EXPECT_EQ(Child<TImage>("Image11")->geometry().right() + 1, Button("GlintButton1")->x() - 8);
        // The player buttons keep their spacing; the group's middle keeps its proportion of the
        // bar's width.
        const std::vector<double> after = playerCentres();
        // The tolerance of 1 / w is one pixel expressed as a share of the width, which leaves room
        // for rounding to whole positions. A centre at 451.5 of 903 would have to land within a
        // pixel of 650 at a width of 1300.
        EXPECT_NEAR(after[2] / w, before[2] / 903.0, 1.0 / w);
        for (std::size_t i = 0; i < after.size(); ++i) {
            // An exact comparison of doubles works here: each centre is a whole number plus 0.5,
            // which binary holds exactly, and the halves cancel in the difference.
            EXPECT_EQ(after[i] - after[2], before[i] - before[2]) << i;
        }
        EXPECT_EQ(Child<QWidget>("Panel5")->geometry(), QRect(0, size.height() - 189, w, 189));
    }
    // Both sides are below the minimum size, and Qt raises each to its minimum instead of refusing
    // the resize.
    window->resize(600, 300);
    EXPECT_EQ(window->size(), QSize(880, 500));
}

TEST_F(MainWindowTest, OutputFolderChoiceIsShownAndStoredCancelChangesNothing)
{
    // The name is appended directly because SettingsFolder() already ends with a separator. The
    // same folder is the output folder as long as none has been stored.
    const QString iniFile = SettingsFolder() + "Setup.ini";
    EXPECT_EQ(EditText("Edit1"), SettingsFolder());

    // Cancelled: nothing changes and nothing is written.
    Click(Button("GlintButton1"));
    EXPECT_EQ(desktop->FolderBrowserShown, 1);
    EXPECT_EQ(desktop->FolderPrompt, "Please select path:");
    EXPECT_EQ(EditText("Edit1"), SettingsFolder());
    EXPECT_FALSE(QFile::exists(iniFile));

    // Chosen: shown with a trailing separator and written as OutputDir.
    const QString chosen = Q(scratch.File("pictures and stills"));
    desktop->FolderAnswer = chosen;
    // The picture beside the button opens the same folder dialog, so the counter goes on to 2.
    Click(Child<TImage>("Image11"));
    EXPECT_EQ(desktop->FolderBrowserShown, 2);
    EXPECT_EQ(EditText("Edit1"), chosen + "/");
    EXPECT_TRUE(ReadFile(iniFile).contains("[Setup]"));
    EXPECT_TRUE(ReadFile(iniFile).contains("OutputDir=" + chosen + "/")) << ReadFile(iniFile).toStdString();

    // Cancelled again: the stored folder stays.
    const QString stored = ReadFile(iniFile);
    desktop->FolderAnswer.clear();
    Click(Button("GlintButton1"));
    EXPECT_EQ(EditText("Edit1"), chosen + "/");
    EXPECT_EQ(ReadFile(iniFile), stored);

    // The next start reads it back.
    MakeWindow();
    EXPECT_EQ(EditText("Edit1"), chosen + "/");
}

TEST_F(MainWindowTest, StoredOutputFolderGetsATrailingSeparator)
{
    {
        // The inner block closes the stream, and so flushes it, before MakeWindow reads the file.
        // The stored folder has no final slash; the window adds it when reading, just as it does
        // for a folder chosen in the dialog.
        std::ofstream ini(scratch.File("settings") / "Setup.ini");
        ini << "[Setup]\nOutputDir=/srv/stills\nOutputFormat=2\n";
    }
    MakeWindow();
    EXPECT_EQ(EditText("Edit1"), "/srv/stills/");
}

// A Setup.ini that is a FIFO is never opened (that would wait for a writer for ever): the window
// starts with the defaults, and a folder chosen later is used but cannot be stored there.
TEST_F(MainWindowTest, ASetupIniThatIsNoRegularFileIsLeftAloneAndTheDefaultsApply)
{
    const std::filesystem::path ini = scratch.File("settings") / "Setup.ini";
    // The fixture's window goes first, so that it can't touch the FIFO and whatever the watch sees
    // comes from the window made next.
    window.reset();
    {
        testsupport::FifoWatch watch(ini); // each access opens the file anew: one FIFO each
        ASSERT_TRUE(watch.Made());
        MakeWindow();
        EXPECT_FALSE(watch.OpenedForReading());
    }
    EXPECT_EQ(EditText("Edit1"), SettingsFolder());
    {
        testsupport::FifoWatch watch(ini);
        // The format dialog reads the same file for itself when it is built, so it needs the same
        // caution; without a readable setting it falls back to index 0, JPG.
        dialogs::TForm_Format format(window->FormatButton(), window->SettingsFolder(), window.get());
        EXPECT_FALSE(watch.OpenedForReading());
        EXPECT_EQ(format.FormatIndex(), 0);
        EXPECT_EQ(Button("GlintButton6")->MYText(), "JPG");
    }
    {
        testsupport::FifoWatch watch(ini);
        desktop->FolderAnswer = Q(scratch.File("stills"));
        Click(Button("GlintButton1"));
        EXPECT_FALSE(watch.OpenedForReading());
        // Saving must not put a regular file in the FIFO's place either, as writing a temporary
        // file and renaming it over the old one would.
        EXPECT_TRUE(std::filesystem::is_fifo(ini));
        EXPECT_EQ(EditText("Edit1"), Q(scratch.File("stills")) + "/");
        // Comparing the whole list also proves that the failure is reported just once. The box
        // above shows the new folder all the same, so a failed save doesn't undo the choice.
        EXPECT_EQ(desktop->Messages, QStringList{"The output folder could not be saved in " + Q(ini) + "."});
    }
}

TEST_F(MainWindowTest, MenuAndHelpOpenTheirAddresses)
{
    QStringList items;
    for (const QAction* action : window->Menu()->actions()) {
        if (!action->isSeparator()) {
            items << action->text();
        }
    }
    EXPECT_EQ(items, (QStringList{"Product overview", "Support via email", "Support via Twitter", "About"}));

    // Help comes first so that its address is entry 0; the three menu links follow in menu order
    // as entries 1 to 3. About is left out because it opens a dialog, not an address.
    Click(Button("GlintButton4"));
    for (QAction* action : window->Menu()->actions()) {
        if (!action->isSeparator() && action->text() != "About") {
            action->trigger();
        }
    }
    // Ends the test if the count is wrong, since the checks below index into the list.
    ASSERT_EQ(desktop->OpenedUrls.size(), 4);
    const QUrl help(desktop->OpenedUrls[0]);
    // Help may open either the guide on disk or its page on the web, depending on whether a local
    // guide is found, so both forms are accepted.
    EXPECT_TRUE(help.isLocalFile() ? help.toLocalFile().endsWith("user-guide.html") : help.scheme() == "https")
        << help.toString().toStdString();
    EXPECT_TRUE(desktop->OpenedUrls[1].contains("overview")) << desktop->OpenedUrls[1].toStdString();
    EXPECT_TRUE(desktop->OpenedUrls[2].startsWith("mailto:")) << desktop->OpenedUrls[2].toStdString();
    EXPECT_TRUE(desktop->OpenedUrls[3].startsWith("https://")) << desktop->OpenedUrls[3].toStdString();

    // Click returns while the menu is still open, so the menu doesn't block the caller; the test
    // has to hide it itself.
    Click(Button("GlintButton3"));
    EXPECT_TRUE(window->Menu()->isVisible());
    window->Menu()->hide();
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

QScreen* ScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    // Records a failure but still returns a screen, so the caller can go on without a null check
    // and the test fails with the missing name in its message.
    ADD_FAILURE() << "no screen " << name;
    return QGuiApplication::primaryScreen();
}

// On a screen smaller than the window's design size (1600 x 1000 at a scale factor of 2 or 1.5)
// the window fits itself into the screen's free area, title bar and edges included.
TEST_F(MainWindowTest, TheWindowFitsIntoASmallScreen)
{
    for (const char* name : {"small", "medium", "large"}) {
        SCOPED_TRACE(name);
        QScreen* screen = ScreenNamed(name);
        MakeWindow(screen);
        // The title bar and edges are known only once the window is on the screen; read earlier,
        // frameGeometry() might lack them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QRect area = screen->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << area.width() << "x" << area.height();
        EXPECT_GT(frame.top(), area.top() - 1); // the title bar above the window too
        // The design size is expected only where there is ample room. 1600 x 1000 at a factor of 2
        // leaves 800 x 500, and at 1.5 about 1066 x 666, so both miss this condition. At 800 wide
        // the window even has to go below its usual minimum width of 880.
        if (area.width() >= 1000 && area.height() >= 700) {
            EXPECT_EQ(window->size(), QSize(TForm1::kDesignWidth, TForm1::kDesignHeight));
        }
        // The bottom bar with the Start button and the output folder is on the screen too.
        const QRect start(Button("RUN_BUTTON")->mapToGlobal(QPoint(0, 0)), Button("RUN_BUTTON")->size());
        EXPECT_TRUE(area.contains(start));
        EXPECT_TRUE(area.contains(QRect(Button("GlintButton1")->mapToGlobal(QPoint(0, 0)), QSize(1, 1))));
        // However narrow, the buttons of a row keep apart.
        const std::vector<const char*> rows[] = {
            {"GlintButton2", "GlintButton5", "GlintButton7", "GlintButton6", "RUN_BUTTON"},
            {"STOP_BUTTON", "PREV_BUTTON", "PLAY_BUTTON", "NEXT_BUTTON", "CAP_BUTTON", "GlintButton8"},
            {"OPEN_BUTTON", "GlintButton4", "GlintButton3"}};
        for (const auto& row : rows) {
            // Written as i + 1 < size() because size() - 1 would wrap round for an empty row.
            // Buttons that touch still pass: one ending at pixel 99 and the next starting at 100
            // don't overlap. The positions are relative to the parent, so the buttons of a row
            // must share one.
            for (std::size_t i = 0; i + 1 < row.size(); ++i) {
                EXPECT_LT(Button(row[i])->geometry().right(), Button(row[i + 1])->x()) << row[i] << " " << row[i + 1];
            }
        }
    }
}

// A second copy of the program opens its window one step below and to the right of the first, and
// a window opened after the first has gone takes the first one's place again.
TEST_F(MainWindowTest, WindowsOpenedAtOnceDoNotCoverEachOther)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect first = window->frameGeometry();
    const QRect area = window->screen()->availableGeometry();
    // One pixel of slack, because the centre of an even and of an odd length round differently.
    EXPECT_LE(std::abs(first.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(first.center().y() - area.center().y()), 1);

    std::unique_ptr<TForm1> second = MakeAnotherWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    EXPECT_EQ(second->frameGeometry().topLeft(), first.topLeft() + QPoint(32, 32));
    EXPECT_TRUE(area.contains(second->frameGeometry()));

    // Only the first window goes; the second stays open. The third must therefore take the place
    // that is free and not simply count on from the number of windows opened.
    window.reset();
    std::unique_ptr<TForm1> third = MakeAnotherWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(third.get()));
    EXPECT_EQ(third->frameGeometry().topLeft(), first.topLeft());
    third.reset();
    second.reset();
    MakeWindow(); // the fixture's own window for its tear-down
}

// Without a program that can open a link, Help and the menu's links say so, naming the link.
TEST_F(MainWindowTest, ALinkThatNoProgramOpensIsReported)
{
    desktop->DesktopOpens = false;
    Click(Button("GlintButton4"));
    for (QAction* action : window->Menu()->actions()) {
        if (!action->isSeparator() && action->text() != "About") {
            action->trigger();
        }
    }
    ASSERT_EQ(desktop->OpenedUrls.size(), 4);
    ASSERT_EQ(desktop->Messages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // PreferLocalFile turns a file address into a plain path and leaves web and mail addresses
        // as they are, so the message names the guide the way a user would look for it.
        const QString shown = QUrl(desktop->OpenedUrls[i]).toDisplayString(QUrl::PreferLocalFile);
        EXPECT_EQ(desktop->Messages[i],
                  QStringLiteral("Velmora could not open %1: no program for it could be started.").arg(shown));
    }
}

// The guide is found where the program runs from: beside it in a build tree (where the build puts
// a copy with its pictures) and in the data folder of an installed tree, wherever that tree lies.
TEST(UserGuideTest, TheGuideIsFoundFromTheBuildTreeAndFromAnInstalledTree)
{
    const QString built = links::FindUserGuideFile(QStringLiteral(VELMORA_PROGRAM_DIR));
    ASSERT_FALSE(built.isEmpty()) << "no guide for the program in " VELMORA_PROGRAM_DIR;
    // The guide's path comes back with symbolic links resolved, so the program's folder has to be
    // resolved too before the two are compared.
    EXPECT_TRUE(built.startsWith(QFileInfo(QStringLiteral(VELMORA_PROGRAM_DIR)).canonicalFilePath()))
        << built.toStdString();
    QFile copy(built);
    QFile source(QStringLiteral(VELMORA_USER_GUIDE));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Compares the full contents, so an outdated copy in the build tree fails here and not just a
    // missing one.
    EXPECT_EQ(copy.readAll(), source.readAll());
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(built).dir().filePath(QStringLiteral("images/window.png"))));

    testsupport::ScratchFolder scratch;
    // The folder name contains a space on purpose, and the prefix is a scratch folder, so the
    // guide can be found only by going from bin to the share folder beside it.
    const std::filesystem::path prefix = scratch.File("opt/some where/velmora");
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/velmora");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the search.
    std::ofstream(prefix / "share/velmora/user-guide.html") << "<html></html>";
    const QString installed = links::FindUserGuideFile(Q(prefix / "bin"));
    EXPECT_EQ(installed, QFileInfo(Q(prefix / "share/velmora/user-guide.html")).canonicalFilePath());
}

TEST_F(MainWindowTest, AboutBoxIsCentredOnTheWindowAndShowsTheVersion)
{
    // A child of the window but on the stack: it is destroyed at the end of the test, before the
    // fixture's window, and takes itself off the parent's list, so Qt doesn't delete it a second
    // time.
    Tabout_form about(window.get());
    window->AttachAboutBox(&about);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(443, 266));
    const auto* version = about.findChild<QLabel*>("Label6");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), VELMORA_VERSION);
    EXPECT_EQ(version->pos(), QPoint(401, 80));
    EXPECT_TRUE(version->font().bold());
    EXPECT_EQ(about.findChild<TImage*>("Image1")->Picture().size(), QSize(443, 266));

    // Where both fit on the test platform's screen, so that nothing moves them into it.
    window->move(0, 0);
    bool wasShown = false;
    QPoint shownAt;
    // Must be queued before About is triggered, because the trigger doesn't return until the box
    // is closed. The timer fires inside the box's own event loop, notes its state and position,
    // and closes it so that the test can go on.
    QTimer::singleShot(0, &about, [&] {
        wasShown = about.isVisible();
        shownAt = about.pos();
        about.close();
    });
    for (QAction* action : window->Menu()->actions()) {
        if (action->text() == "About") {
            action->trigger();
        }
    }
    EXPECT_TRUE(wasShown);
    // Each half is rounded down separately, and the box must be placed with the same arithmetic.
    // For a window of 903 x 669 the offset is 451 - 221 = 230 across and 334 - 133 = 201 down.
    EXPECT_EQ(shownAt, QPoint(window->x() + window->width() / 2 - 443 / 2, window->y() + window->height() / 2 - 266 / 2));
}

} // namespace
} // namespace velmora::windowtest
