// The model's changes applied to the controls (texts, checks, enabled states, the progress), the
// logs' new lines taken at most once a tick, and the job followed on the taskbar button and in
// the tray's notice. The relay calls these on the window thread.
#include "views/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/log_text.h"
#include "views/win32/child_controls.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {

void MainWindow::applyAll() {
    forEveryProperty(
        [this](Control control, Property property) { applyChange(control, property); });
}

void MainWindow::applyChange(Control control, Property property) {
    if (window_ == nullptr) return;
    if (control == Control::mainWindow) {
        if (property == Property::text) {
            ::SetWindowTextW(window_, wideText(model_.text(Control::mainWindow)).c_str());
        }
        followJob(control, property);
        return;
    }
    HWND widget = child(control);
    if (widget == nullptr) return;
    applying_ = true;
    switch (property) {
        case Property::text:
            applyText(control);
            break;
        case Property::checked:
            if (kindOf(control) == ControlKind::checkBox ||
                kindOf(control) == ControlKind::radioButton) {
                ::SendMessageW(widget, BM_SETCHECK,
                               model_.checked(control) ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            break;
        case Property::enabled:
            // A line box that can't be typed into stays readable: read-only, not greyed.
            if (kindOf(control) == ControlKind::lineBox) {
                ::SendMessageW(widget, EM_SETREADONLY, model_.enabled(control) ? FALSE : TRUE, 0);
            } else {
                ::EnableWindow(widget, model_.enabled(control));
            }
            break;
        case Property::number:
            if (control == Control::progressBar) {
                ::SendMessageW(widget, PBM_SETPOS, model_.number(control), 0);
            }
            break;
    }
    applying_ = false;
    followJob(control, property);
}

// The taskbar button shows a running job's progress and flashes at its end.
void MainWindow::followJob(Control control, Property property) {
    switch (jobWatch_.onChange(model_, control, property)) {
        case JobProgressWatch::Event::progress:
            taskbar_->showProgress(jobWatch_.percent());
            break;
        case JobProgressWatch::Event::ended:
            taskbar_->clearProgress();
            taskbar_->flashUnlessActive();
            // Told once for each job that ended; a job that could not begin has no end.
            if (const std::optional<MainWindowModel::JobEnd> end = model_.jobEnd();
                end && end->serial != noticesTold_) {
                noticesTold_ = end->serial;
                showNotice(jobEndNotice(end->summary));
            }
            break;
        case JobProgressWatch::Event::none:
            break;
    }
}

void MainWindow::applyText(Control control) {
    // A log takes only its new lines, never its whole text.
    if (kindOf(control) == ControlKind::logBox) {
        applyLogText(control);
        return;
    }
    HWND widget = child(control);
    const Text text = model_.text(control);
    switch (kindOf(control)) {
        case ControlKind::itemBox: {
            if (textOfWide(windowText(widget)) == text) return;
            ::SetWindowTextW(widget, wideText(text).c_str());
            const int end = ::GetWindowTextLengthW(widget);
            ::SendMessageW(widget, EM_SETSEL, end, end);
            ::SendMessageW(widget, EM_SCROLLCARET, 0, 0);
            return;
        }
        case ControlKind::linkLabel:
            ::SetWindowTextW(widget, wideText(text).c_str());
            ::InvalidateRect(widget, nullptr, TRUE);
            return;
        case ControlKind::picture:
            return;
        default:
            ::SetWindowTextW(widget, wideText(text).c_str());
            return;
    }
}

void MainWindow::applyLogText(Control control) {
    if (!logTick_.changed(control)) return;
    showLogUpdate(control);
    if (::SetTimer(window_, kLogTimerId, kLogTickMs, nullptr) == 0) logTick_.idle();
}

void MainWindow::showDueLogs() {
    const std::vector<Control> due = logTick_.tick();
    for (Control log : due) showLogUpdate(log);
    if (!due.empty() && ::SetTimer(window_, kLogTimerId, kLogTickMs, nullptr) == 0) {
        logTick_.idle();
    }
}

// The new lines go in at the end in one replacement of the empty selection there. The box
// follows them while the user is at its bottom; scrolled up, it stays on the lines the user
// reads, the oldest lines dropped above them.
void MainWindow::showLogUpdate(Control control) {
    HWND box = child(control);
    const LogUpdate update = model_.takeLogUpdate(control);
    if (!update.whole && update.text.empty()) return;
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    const bool following = ::GetScrollInfo(box, SB_VERT, &scroll) == FALSE ||
                           scroll.nPos + static_cast<int>(scroll.nPage) > scroll.nMax;
    const auto firstShown = static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                   reinterpret_cast<LPARAM>(&selectionEnd));

    ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    const std::wstring text = wideText(update.text);
    if (update.whole) {
        ::SetWindowTextW(box, text.c_str());
        selectionStart = selectionEnd = 0;
    } else {
        const int length = ::GetWindowTextLengthW(box);
        ::SendMessageW(box, EM_SETSEL, length, length);
        ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The box keeps its last lines as the model does (+ the open last line).
    int dropped = 0;
    const auto lines = static_cast<int>(::SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    if (lines > static_cast<int>(kLogLineCap) + 1) {
        dropped = lines - static_cast<int>(kLogLineCap) - 1;
        const auto cut = static_cast<DWORD>(::SendMessageW(box, EM_LINEINDEX, dropped, 0));
        ::SendMessageW(box, EM_SETSEL, 0, cut);
        ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        selectionStart = selectionStart > cut ? selectionStart - cut : 0;
        selectionEnd = selectionEnd > cut ? selectionEnd - cut : 0;
    }
    if (following) {
        const int length = ::GetWindowTextLengthW(box);
        ::SendMessageW(box, EM_SETSEL, length, length);
        ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
    } else {
        // The user's selection comes back, and the lines the user was reading.
        ::SendMessageW(box, EM_SETSEL, selectionStart, selectionEnd);
        const int wanted = std::max(0, firstShown - dropped);
        const auto now = static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
        ::SendMessageW(box, EM_LINESCROLL, 0, wanted - now);
    }
    ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(box, nullptr, TRUE);
}

}  // namespace lansong::win32
