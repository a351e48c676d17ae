// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

class QWidget;
class Tsure_Form;

namespace velmora {
class PlatformServices;
}

// What the run's front end in the window needs from the window: the controls locked or unlocked,
// the progress strip over the seek bar with its percentage, the output folder's box, and the
// window's question dialog and desktop to ask and inform with.
class IRunView {
public:
    virtual ~IRunView() = default;

    // The pieces over the seek bar go, Start gives its place to Cancel and only what may act
    // during a run stays enabled; unlocking brings the loaded video's window back.
    virtual void ShowRunLocked() = 0;
    virtual void ShowRunUnlocked() = 0;

    virtual void SetOutputFolderText(const QString& folder) = 0;

    // The progress strip runs over the seek bar, from its left end.
    virtual int SeekBarWidth() const = 0;
    virtual void SetProgressWidth(int width) = 0;
    virtual std::int64_t VideoDurationUs() const = 0;
    // The percentage below the strip's end; keeping it placed follows a strip that has grown.
    virtual void ShowProgressPercent(int percent) = 0;
    virtual void KeepProgressPercentPlaced() = 0;
    virtual void HideProgressPercent() = 0;

    // The window the questions and messages belong to, its overwrite question and its desktop.
    virtual QWidget& DialogOwner() = 0;
    virtual Tsure_Form& OverwriteDialog() = 0;
    virtual velmora::PlatformServices& Services() = 0;
};
