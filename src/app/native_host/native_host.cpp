// lansong-native-host's one exchange: the caller checked, the message read, the page saved, the
// lines handed to the window and its answer returned (see native_host.h).
#include "app/native_host/native_host.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "app/native_host/description_address.h"
#include "app/native_host/extension_request.h"
#include "app/native_host/mhtml_page.h"
#include "app/native_host/native_messages.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/private_files.h"
#include "model/browser_pages.h"
#include "model/menu_actions.h"

namespace lansong {
namespace {

// What the window's refusals mean to the user of the extension.
std::string wordsOf(IntakeAnswer answer) {
    switch (answer) {
        case IntakeAnswer::badLine:
            return "岚松采集器的窗口没有接收：发来的不是宝贝地址。";
        case IntakeAnswer::noPictureKinds:
            return "岚松采集器的窗口里没有选择要下载的图片（主图、细节图或其他图片）。";
        case IntakeAnswer::notStarted:
            return "岚松采集器无法开始下载，请看它窗口里的提示。";
        case IntakeAnswer::tooLarge:
            return "发给岚松采集器的内容太多了。";
        case IntakeAnswer::notReady:
            return "岚松采集器的窗口还没有准备好，请稍后再试。";
        default:
            return "岚松采集器看不懂发来的内容：请把浏览器扩展和岚松采集器更新到同一版本。";
    }
}

// The page in a file of the window's pages folder; its native path, or empty with `error`.
std::string savePage(const ExtensionRequest& request, std::string& error) {
    ShownPage page{request.url, request.html, {}, request.description};
    if (!request.description.empty()) {
        page.descriptionAddress = descriptionAddressOf(request.url, request.html);
    }
    const std::string folder = browserPagesFolder();
    if (!createFolderPath(windowsDirectory()) || !ensurePrivateFolder(folder)) {
        error = "无法建立文件夹 " + folder;
        return {};
    }
    const std::string path = writeNewPrivateFile(folder, std::string(kBrowserPagePrefix),
                                                 std::string(kBrowserPageSuffix),
                                                 mhtmlOfPage(page, std::time(nullptr)), error);
    if (path.empty()) error = "无法保存页面：" + error;
    return path;
}

int answer(std::FILE* out, const std::string& json, int status) {
    return writeFrame(out, json) ? status : 1;
}

}  // namespace

std::string answerJson(IntakeAnswer answer) {
    if (answer == IntakeAnswer::started || answer == IntakeAnswer::queued) {
        return nlohmann::json{{"ok", true}, {"state", answerWord(answer)}}.dump();
    }
    return refusalJson(std::string(answerWord(answer)), wordsOf(answer));
}

std::string refusalJson(const std::string& reason, const std::string& words) {
    return nlohmann::json{{"ok", false}, {"reason", reason}, {"error", words}}.dump();
}

int runNativeHost(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out,
                  std::FILE* err, const HandToWindow& handToWindow) {
    if (!startedByBrowser(arguments)) {
        std::fputs(
            "lansong-native-host: the browser starts this program for the extension of 岚松采集器 "
            "(lansong); it is not run by hand.\n",
            err);
        return 2;
    }
    // Nothing of a stranger's message is read.
    if (!startedByExtension(arguments)) {
        return answer(
            out, refusalJson("foreign-caller", "岚松采集器只接受它自己的浏览器扩展发来的内容。"),
            1);
    }
    std::string message;
    std::uint32_t announced = 0;
    switch (readFrame(in, kMaxRequestBytes, message, announced)) {
        case FrameRead::message:
            break;
        case FrameRead::tooLarge:
            return answer(
                out,
                refusalJson("too-large", "这个页面太大了（" + std::to_string(announced >> 20) +
                                             " MB），岚松采集器最多接收 " +
                                             std::to_string(kMaxRequestBytes >> 20) + " MB。"),
                1);
        default:
            return 1;  // nobody waits for an answer
    }
    const std::optional<ExtensionRequest> request = parseExtensionRequest(message);
    message.clear();
    if (!request) return answer(out, answerJson(IntakeAnswer::badMessage), 1);

    std::vector<std::string> lines = request->items;
    std::string savedPage;
    std::string error;
    if (request->kind == ExtensionRequest::Kind::page) {
        savedPage = savePage(*request, error);
        if (savedPage.empty()) return answer(out, refusalJson("cannot-save", error), 1);
        lines = {savedPage};
    }
    const std::optional<IntakeAnswer> taken = handToWindow(linesMessage(lines), error);
    const bool took = taken && (*taken == IntakeAnswer::started || *taken == IntakeAnswer::queued);
    if (!took && !savedPage.empty()) static_cast<void>(removePrivateFile(savedPage));
    if (!taken) return answer(out, refusalJson("no-window", error), 1);
    return answer(out, answerJson(*taken), took ? 0 : 1);
}

}  // namespace lansong
