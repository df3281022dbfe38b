// The input box as an OLE drop target: files from Explorer, and text or links dragged from a
// browser (its link formats, or plain Unicode text), each handed to the window's rules.
#pragma once

#include <windows.h>
// After windows.h: IDropTarget.
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/text.h"

namespace lansong::win32 {

// The files a data object carries (CF_HDROP), in the order it lists them.
std::vector<Text> droppedFiles(IDataObject* data);
// The text of a data object without files: its link (UniformResourceLocatorW), else its
// Unicode text; empty when it has neither.
std::wstring droppedText(IDataObject* data);

// A COM object is deleted by its own Release, never through its interface, which has no
// virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ItemBoxDropTarget final : public IDropTarget {
public:
    using TakeFiles = std::function<void(const std::vector<Text>& paths)>;
    using TakeText = std::function<void(const std::wstring& text)>;
    ItemBoxDropTarget(TakeFiles files, TakeText text)
        : files_(std::move(files)), text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at,
                                   DWORD* effect) override;

private:
    TakeFiles files_;
    TakeText text_;
    ULONG references_ = 1;
    bool taking_ = false;  // what is dragged over the box is something it takes
};
#pragma GCC diagnostic pop

}  // namespace lansong::win32
