// The input box's OLE drop target (see item_box_drop.h).
#include "views/win32/item_box_drop.h"

#include <shellapi.h>
#include <shlobj.h>

#include "foundation/native_path.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

FORMATETC formatOf(CLIPFORMAT format) {
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CLIPFORMAT linkFormat() {
    static const auto format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_INETURLW));
    return format;
}

bool has(IDataObject* data, CLIPFORMAT format) {
    FORMATETC wanted = formatOf(format);
    return data != nullptr && data->QueryGetData(&wanted) == S_OK;
}

// A data object's wide text in `format`, up to its first zero.
std::wstring wideOf(IDataObject* data, CLIPFORMAT format) {
    FORMATETC wanted = formatOf(format);
    STGMEDIUM medium{};
    if (data == nullptr || data->GetData(&wanted, &medium) != S_OK) return {};
    std::wstring text;
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(medium.hGlobal))) {
        const std::size_t most = ::GlobalSize(medium.hGlobal) / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < most && chars[length] != L'\0') ++length;
        text.assign(chars, length);
        ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return text;
}

bool takes(IDataObject* data) {
    return has(data, CF_HDROP) || !droppedText(data).empty();
}

}  // namespace

std::vector<Text> droppedFiles(IDataObject* data) {
    FORMATETC wanted = formatOf(CF_HDROP);
    STGMEDIUM medium{};
    std::vector<Text> paths;
    if (data == nullptr || data->GetData(&wanted, &medium) != S_OK) return paths;
    if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(textOfNativePath(utf8OfWide(path)));
        }
        ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return paths;
}

std::wstring droppedText(IDataObject* data) {
    if (has(data, CF_HDROP)) return {};
    std::wstring text = wideOf(data, linkFormat());
    if (text.find_first_not_of(L" \t\r\n") == std::wstring::npos)
        text = wideOf(data, CF_UNICODETEXT);
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos ? std::wstring() : text;
}

HRESULT ItemBoxDropTarget::QueryInterface(REFIID id, void** object) {
    if (object == nullptr) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ItemBoxDropTarget::AddRef() {
    return ++references_;
}

ULONG ItemBoxDropTarget::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// What the box takes is copied: a browser's page keeps its text and its link.
HRESULT ItemBoxDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    taking_ = takes(data);
    *effect = taking_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT ItemBoxDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = taking_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT ItemBoxDropTarget::DragLeave() {
    taking_ = false;
    return S_OK;
}

HRESULT ItemBoxDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    taking_ = false;
    *effect = DROPEFFECT_NONE;
    if (has(data, CF_HDROP)) {
        *effect = DROPEFFECT_COPY;
        files_(droppedFiles(data));
    } else if (const std::wstring text = droppedText(data); !text.empty()) {
        *effect = DROPEFFECT_COPY;
        text_(text);
    }
    return S_OK;
}

}  // namespace lansong::win32
