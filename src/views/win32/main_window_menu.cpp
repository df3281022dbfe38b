// The window's menu (at the mouse, and the tray's) and what its entries open: the menu's actions
// with their pickers and prompts, the last job's failures (listed, copied, run again, their
// folder), and the guide to the browser extension.
#include "views/win32/main_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "foundation/program_place.h"
#include "model/browser_extension_guide.h"
#include "model/job_failures.h"
#include "views/win32/message_box.h"
#include "views/win32/text_prompt.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

constexpr int kMenuBase = 2000;
// The failures' entries, above the menu's own.
constexpr int kShowFailuresId = 1900;
constexpr int kCopyFailuresId = 1901;
constexpr int kRetryFailedId = 1902;
constexpr int kOpenJobFolderId = 1903;
// The failures a message box lists; the copy holds them all.
constexpr std::size_t kFailuresShown = 30;

// The clipboard's text, as the user would copy it.
void putOnClipboard(HWND owner, const std::wstring& text) {
    if (text.empty() || ::OpenClipboard(owner) == FALSE) return;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* place = ::GlobalLock(memory)) {
            std::memcpy(place, text.c_str(), bytes);
            ::GlobalUnlock(memory);
            // The clipboard owns the memory once it has taken it.
            if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
        } else {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
}

}  // namespace

void MainWindow::buildMenu() {
    // A menu of the choices where the mouse is, under what they answer, the current one ticked.
    actions_.setPicker([this](const Text&, const Text& prompt, const std::vector<Text>& captions,
                              std::size_t current) {
        HMENU choices = ::CreatePopupMenu();
        ::AppendMenuW(choices, MF_STRING | MF_GRAYED, 0, wideText(prompt).c_str());
        ::AppendMenuW(choices, MF_SEPARATOR, 0, nullptr);
        for (std::size_t i = 0; i < captions.size(); ++i) {
            ::AppendMenuW(choices, MF_STRING | (i == current ? MF_CHECKED : 0), i + 1,
                          wideText(captions[i]).c_str());
        }
        POINT at{};
        ::GetCursorPos(&at);
        const BOOL picked = ::TrackPopupMenu(choices, TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, 0,
                                             window_, nullptr);
        ::DestroyMenu(choices);
        return picked > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(picked - 1))
                          : std::nullopt;
    });
    actions_.setTextAsker([this](const Text& title, const Text& prompt, const Text& current) {
        constexpr std::size_t kMostCharacters = 1024;
        const std::optional<std::wstring> typed =
            askText(window_, wideText(title), wideText(prompt), wideText(current), kMostCharacters);
        return typed ? std::optional<Text>(textOfWide(*typed)) : std::nullopt;
    });
    actions_.setJobContinuer([this] { chooseJobToContinue(); });
    actions_.setExtensionGuide([this] { showExtensionGuide(); });
    menu_ = ::CreatePopupMenu();
    ::AppendMenuW(menu_, MF_STRING, kShowFailuresId, wideText(showFailuresCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kCopyFailuresId,
                  wideText(copyFailedAddressesCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kRetryFailedId, wideText(retryFailedCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kOpenJobFolderId, wideText(openJobFolderCaption()).c_str());
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    enableFailureEntries();
    const std::vector<MenuEntry>& entries = actions_.menuEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].separator) {
            ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(menu_, MF_STRING, kMenuBase + i, wideText(entries[i].caption).c_str());
        }
    }
}

void MainWindow::popUpMenu(POINT screen) {
    enableFailureEntries();
    ::TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x + kMenuOffset,
                     screen.y + kMenuOffset, 0, window_, nullptr);
}

// An entry of the menu was chosen: the failures' own, or one of the menu's actions.
void MainWindow::onMenuCommand(int id) {
    switch (id) {
        case kShowFailuresId:
            showFailures();
            return;
        case kCopyFailuresId:
            copyFailedAddresses();
            return;
        case kRetryFailedId:
            retryFailed();
            return;
        case kOpenJobFolderId:
            openJobFolder();
            return;
        default:
            break;
    }
    if (id >= kMenuBase) {
        const std::vector<MenuEntry>& entries = actions_.menuEntries();
        const auto index = static_cast<std::size_t>(id - kMenuBase);
        if (index < entries.size() && !entries[index].separator) {
            actions_.run(entries[index].command);
        }
    }
}

bool MainWindow::canRetryFailed() const {
    return model_.failuresCanRunAgain() && handlers_.continueJob != nullptr;
}

void MainWindow::enableFailureEntries() {
    const bool any = !model_.failures().items.empty();
    const auto state = [](bool on) { return MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED); };
    ::EnableMenuItem(menu_, kShowFailuresId, state(any));
    ::EnableMenuItem(menu_, kCopyFailuresId, state(any));
    ::EnableMenuItem(menu_, kRetryFailedId, state(canRetryFailed()));
    ::EnableMenuItem(menu_, kOpenJobFolderId, state(!model_.failures().jobFolder.empty()));
}

void MainWindow::openJobFolder() {
    const Text folder = model_.failures().jobFolder;
    if (!folder.empty()) actions_.opener().shellOpen(folder);
}

// The failures in a message box, the first of them when there are many; the copy holds all.
void MainWindow::showFailures() {
    JobFailures failures = model_.failures();
    const std::size_t count = failures.items.size();
    if (count > kFailuresShown) failures.items.resize(kFailuresShown);
    Text message = failuresHeading(model_.failures()) + "\r\n\r\n" + failuresListText(failures);
    if (count > kFailuresShown) {
        message += GBK_TEXT("……以及另外") + textOfInt(static_cast<int>(count - kFailuresShown)) +
                   GBK_TEXT("项。");
    }
    message += GBK_TEXT(
        "\r\n右键菜单中的“复制失败的地址”复制全部失败的地址，“重新下载失败的项”"
        "在原任务文件夹中只重新下载它们。");
    // A failure that the browser gets past offers it: the page there, and its login.
    const JobFailures all = model_.failures();
    const FailedItem* wall = firstOffering(all.items, FailureRemedy::openInBrowser);
    if (wall == nullptr) {
        messageBox(window_, wideText(message), wideText(failuresTitle()),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    const Text address = addressToOpen(*wall);
    message += GBK_TEXT("\r\n\r\n") + address + GBK_TEXT("：") + wall->reason;
    const int answer = messageBox(
        window_, wideText(message), wideText(failuresTitle()), MB_YESNOCANCEL | MB_ICONINFORMATION,
        {wideText(remedyCaption(FailureRemedy::openInBrowser)),
         wideText(remedyCaption(FailureRemedy::useBrowserLogin)), wideText(GBK_TEXT("关闭"))});
    if (answer == IDYES) actions_.opener().openAddress(address);
    if (answer == IDNO) actions_.run(MenuCommand::chooseBrowserLogin);
}

void MainWindow::copyFailedAddresses() {
    putOnClipboard(window_, wideText(failedAddresses(model_.failures().items)));
}

void MainWindow::showExtensionGuide() {
    const ExtensionGuide guide = browserExtensionGuide(shippedFilesFolder(), browsersFound());
    putOnClipboard(window_, wideText(guide.pathToPaste));
    messageBox(window_, wideText(guide.message), wideText(GBK_TEXT("安装浏览器扩展")),
               MB_OK | MB_ICONINFORMATION);
}

void MainWindow::retryFailed() {
    if (canRetryFailed()) handlers_.continueJob(model_.failures().jobFolder);
}

}  // namespace lansong::win32
