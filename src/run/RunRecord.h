// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunEngine.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace velmora::run {

// A small text file beside a video's pictures that says what its run of many videos did, so that
// a later run can go on where it stopped: the settings the run was made with, each picture file
// as soon as it stood whole under its name, and whether the run finished. One line each:
//   velmora-run 1
//   settings <the settings, one line>
//   picture <file name>
//   finished
// Lines are only ever added, each with one write, so that a run killed at any point leaves a
// record whose whole lines are true; a last line cut short is not read.
std::string RunRecordPath(const std::string& pictureFolder, const std::string& base);

struct RunRecordState {
    std::string Settings;
    bool Finished = false;
    std::set<std::string> Pictures; // file names without folder
};

// The record at `path`; nullopt when there is none or the file is no record.
std::optional<RunRecordState> ReadRunRecord(const std::string& path);

// Everything that makes a run's files what they are, as one line: every setting of the run, the
// time window, and the video file's size and time of its last change (a video replaced under the
// same name is another video). The output folder is not in it: the record lives there.
std::string RunSettingsText(const RunSettings& settings, std::optional<std::int64_t> startUs,
                            std::optional<std::int64_t> endUs);

// Adds the lines of a run to its record. Safe to call from the thread that writes the pictures
// while the run's own thread goes on.
class RunRecordWriter {
public:
    enum class Start { Afresh, Continue };
    // Afresh: the record is begun again with these settings. Continue: lines are added to the
    // record as it stands. Throws std::runtime_error when the file cannot be opened.
    RunRecordWriter(const std::string& path, const std::string& settings, Start start);
    ~RunRecordWriter();
    RunRecordWriter(const RunRecordWriter&) = delete;
    RunRecordWriter& operator=(const RunRecordWriter&) = delete;

    void PictureWhole(const std::string& fileName);
    void Finished();
    // Why a line could not be added; empty while every one was.
    std::string Failure() const;

private:
    void Add(const std::string& line);
    void DropCutLine();

    mutable std::mutex lock_;
    int fd_ = -1;
    std::string path_;
    std::string failure_;
};

} // namespace velmora::run
