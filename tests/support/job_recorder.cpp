/*
 * Keeps a job's callbacks as plain data: they append to lists and strings, and the getters hand
 * out copies of what has come so far. Both sides take one mutex, so a test may read while a worker
 * is still reporting. The summary is an optional that the closing callback fills, and its presence
 * alone tells that the job has ended.
 */
#include "support/job_recorder.h"

#include "model/main_window_model.h"
#include "model/window_job.h"

namespace lansong::testing {

// Held until the method returns, so a returned copy is complete before a callback can change the
// member. The mutex is not recursive: a method that holds it must not call another that locks.
#define LOCKED const std::lock_guard<std::mutex> lock(mutex_)

std::vector<Text> JobRecorder::statuses() const {
    LOCKED;
    return statuses_;
}
Text JobRecorder::status() const {
    LOCKED;
    return statuses_.empty() ? Text() : statuses_.back();
}
Text JobRecorder::log() const {
    LOCKED;
    return log_;
}
Text JobRecorder::styleSheets() const {
    LOCKED;
    return styleSheets_;
}
std::vector<Text> JobRecorder::counters() const {
    LOCKED;
    return counters_;
}
Text JobRecorder::counter() const {
    LOCKED;
    return counters_.empty() ? Text() : counters_.back();
}
std::vector<int> JobRecorder::progress() const {
    LOCKED;
    return progress_;
}
std::vector<bool> JobRecorder::busy() const {
    LOCKED;
    return busy_;
}
std::vector<JobFailure> JobRecorder::failures() const {
    LOCKED;
    return failures_;
}
std::vector<LineEnd> JobRecorder::lineEnds() const {
    LOCKED;
    return lineEnds_;
}
std::vector<int> JobRecorder::linesStarted() const {
    LOCKED;
    return linesStarted_;
}
bool JobRecorder::ended() const {
    LOCKED;
    return summary_.has_value();
}
JobSummary JobRecorder::summary() const {
    LOCKED;
    return summary_.value_or(JobSummary{});
}

void JobRecorder::clear() {
    LOCKED;
    statuses_.clear();
    log_.clear();
    styleSheets_.clear();
    counters_.clear();
    progress_.clear();
    busy_.clear();
    failures_.clear();
    lineEnds_.clear();
    linesStarted_.clear();
    summary_.reset();
}

void JobRecorder::status(const Text& text) {
    LOCKED;
    statuses_.push_back(text);
}
void JobRecorder::logged(const Text& address) {
    LOCKED;
    log_ += address + "\r\n";
}
void JobRecorder::styleSheetRead(const Text& address) {
    LOCKED;
    styleSheets_ += address + "\r\n\r\n";
}
void JobRecorder::counter(std::optional<int> newDownloads) {
    LOCKED;
    // Presence is tested, not value: a count of 0 still goes through newDownloadsText, and only an
    // absent count records an empty text.
    counters_.push_back(newDownloads ? newDownloadsText(*newDownloads) : Text());
}
void JobRecorder::progress(int position) {
    LOCKED;
    progress_.push_back(position);
}
void JobRecorder::busy(bool busy) {
    LOCKED;
    busy_.push_back(busy);
}
void JobRecorder::lineStarted(int line, int) {
    LOCKED;
    linesStarted_.push_back(line);
}
void JobRecorder::lineEnded(const LineEnd& end) {
    LOCKED;
    lineEnds_.push_back(end);
}
void JobRecorder::failed(const JobFailure& failure) {
    LOCKED;
    failures_.push_back(failure);
    // Appended under the same lock as the list entry, so the line keeps its place among the logged
    // addresses.
    log_ += failureLine(failure.subject, chineseWords(failure.reason)) + "\r\n";
}
void JobRecorder::ended(const JobSummary& summary, const Text&) {
    LOCKED;
    // The message is dropped, and a later summary replaces an earlier one.
    summary_ = summary;
}

#undef LOCKED

}  // namespace lansong::testing
