// What a desktop shows of a job outside the window: the window's title and taskbar button say
// how many of its lines are done, and its end is told in a notification that opens its folder.
#pragma once

#include "foundation/text.h"
#include "jobs/job_events.h"

namespace lansong {

// "（3/12）" before the application title while a job runs; the application title alone at rest.
Text jobWindowTitle(int linesDone, int lineCount);
Text restingWindowTitle();
// The share of the lines done, 0 to 100.
int linesDoneShare(int linesDone, int lineCount);

// The notification at a job's end, and what a click on it opens.
struct JobEndNotice {
    Text title;    // "全部下载完毕"
    Text message;  // the new files, then the failures when there are some
    Text folder;   // the job folder
};
JobEndNotice jobEndNotice(const JobSummary& summary);

// The menu entry that opens the last job's folder: "打开任务文件夹".
const Text& openJobFolderCaption();

}  // namespace lansong
