// One running window per user: the first start holds a named mutex, in the session's namespace
// and named after the application title and the user; a later start finds the running window by
// its class, asks it to come forward, and gives way.
#pragma once

#include <windows.h>

#include <string>

#include "model/host.h"

namespace lansong::win32 {

class SingleInstance {
public:
    explicit SingleInstance(std::wstring name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is now the running instance (or no mutex could be made at all).
    // False when another holds it; its window has been asked to come forward.
    bool claim();

private:
    std::wstring name_;
    HANDLE mutex_ = nullptr;
};

// The mutex's name for the application title: "Local\" + title + the user's name.
std::wstring instanceName(const std::wstring& title);

// The one-instance test of start-up: true when this start goes on; false after the running
// instance was asked to come forward and the refusal was shown.
bool claimOrGiveWay(SingleInstance& instance, Host& host);

}  // namespace lansong::win32
