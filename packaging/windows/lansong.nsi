; The Windows installer: both programs, Start menu entries, a desktop shortcut (offered, ticked)
; and an uninstaller, for 64-bit Windows, either for the user who runs it (the default: no
; administrator rights asked) or for every user of the machine. Built by CMake
; (packaging/windows/CMakeLists.txt), which defines VERSION, SOURCE (the folder of the two
; programs), ICON, SIDE_PICTURE, OUTFILE and NATIVE_HOST.
;
; Command line, for the installer and the uninstaller alike (/S makes either silent):
;   /CurrentUser  for this user: %LOCALAPPDATA%\Programs\lansong, Start menu and uninstall entry
;                 under HKCU (the default, unless lansong is installed for everyone already)
;   /AllUsers     for everyone: %ProgramFiles%\lansong, HKLM; asks for administrator rights,
;                 and fails with status 740 when silent without them
;   /NoDesktopShortcut  no shortcut on the desktop (the installer only)
;   /D=FOLDER     another folder (last on the command line)
; While lansong.exe's window is open, the uninstaller and an installer replacing lansong.exe ask
; the user to close it; silent, they end with status 2 and change nothing.
; The uninstall entry starts the uninstaller with _?= (its own folder), so that it runs in the
; process that was started, not in a copy of itself that the first process leaves running: a
; script or "Apps and features" waiting for it waits for the uninstall, and its status says
; what happened (0 removed, 1 cancelled, 2 the window was open and nothing changed). Running in
; its folder, it takes itself out of that folder as its last step (renamed into the temporary
; folder, removed there at the next start of Windows, as NSIS's own copy would be).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define PRODUCT "岚松采集器"
!define PUBLISHER "lansong"
!define SETTINGS_KEY "Software\lansong"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\lansong"
; The class of lansong.exe's main window (views/win32/main_window.h).
!define WINDOW_CLASS "LansongMainWindow"
!define STATUS_RUNNING 2
!define STATUS_NEEDS_ADMIN 740

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; Rights are asked for only when the user chooses to install for everyone.
RequestExecutionLevel user
BrandingText "lansong ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "lansong"
VIAddVersionKey /LANG=2052 "FileDescription" "lansong setup"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "lansong"

; "1" for everyone, "" for this user.
Var AllUsers
; The mode and the folder came from the command line: no page asks for them.
Var ModeGiven
Var FolderGiven
Var ForMeButton
Var ForAllButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lansong.exe"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "..\..\LICENSE"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Sets the registry root (SHCTX), the shell folders and, unless given, the folder for the mode.
!macro USE_MODE un
Function ${un}UseMode
    ${If} $AllUsers == "1"
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
    ${If} $FolderGiven != "1"
        ReadRegStr $0 SHCTX "${SETTINGS_KEY}" "InstallDir"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${ElseIf} $AllUsers == "1"
            StrCpy $INSTDIR "$PROGRAMFILES64\lansong"
        ${Else}
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs\lansong"
        ${EndIf}
    ${EndIf}
FunctionEnd
!macroend
!insertmacro USE_MODE ""
!insertmacro USE_MODE "un."

; /AllUsers or /CurrentUser from the command line; ModeGiven tells whether either was there.
!macro READ_MODE un
Function ${un}ReadMode
    StrCpy $ModeGiven ""
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AllUsers" $1
    ${IfNot} ${Errors}
        StrCpy $AllUsers "1"
        StrCpy $ModeGiven "1"
        Return
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/CurrentUser" $1
    ${IfNot} ${Errors}
        StrCpy $AllUsers ""
        StrCpy $ModeGiven "1"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro READ_MODE ""
!insertmacro READ_MODE "un."

; For everyone without administrator rights: started again, elevated, with the same request;
; silent, there is nobody to ask, so it fails. Returns only when this run may go on.
!macro NEED_RIGHTS un
Function ${un}NeedRights
    ${If} $AllUsers != "1"
        Return
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        Return
    ${EndIf}
    ${If} ${Silent}
        SetErrorLevel ${STATUS_NEEDS_ADMIN}
        Quit
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ExecShell "runas" "$EXEPATH" "/AllUsers $0"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "为所有用户安装或卸载需要管理员权限。"
        SetErrorLevel ${STATUS_NEEDS_ADMIN}
    ${EndIf}
    Quit
FunctionEnd
!macroend
!insertmacro NEED_RIGHTS ""
!insertmacro NEED_RIGHTS "un."

; Goes on only once no lansong window is open: the user is asked to close it (the program's
; files can't be replaced or removed while it runs); silent, the run ends with nothing changed.
!macro WAIT_FOR_CLOSED_WINDOW un
Function ${un}WaitForClosedWindow
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
        Return
    ${EndIf}
    ${If} ${Silent}
        SetErrorLevel ${STATUS_RUNNING}
        Quit
    ${EndIf}
    ${Do}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT}正在运行。$\r$\n请先关闭它（关闭窗口，或在通知区域图标的菜单中选“关闭程序”），再按“重试”。" IDRETRY again
        SetErrorLevel 1
        Quit
        again:
        FindWindow $0 "${WINDOW_CLASS}"
    ${LoopUntil} $0 == 0
    ; The window is gone; its process may take a moment more to let go of lansong.exe.
    ${For} $1 1 50
        ${IfNot} ${FileExists} "$INSTDIR\lansong.exe"
            ${Break}
        ${EndIf}
        ClearErrors
        FileOpen $2 "$INSTDIR\lansong.exe" a
        ${IfNot} ${Errors}
            FileClose $2
            ${Break}
        ${EndIf}
        Sleep 100
    ${Next}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSED_WINDOW ""
!insertmacro WAIT_FOR_CLOSED_WINDOW "un."

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 需要 64 位 Windows。"
        Abort
    ${EndIf}
    SetRegView 64
    StrCpy $FolderGiven ""
    ${If} $INSTDIR != ""
        StrCpy $FolderGiven "1"
    ${EndIf}
    ; Without a choice on the command line, an installation for everyone is updated as such;
    ; anything else is installed for this user.
    StrCpy $AllUsers ""
    Call ReadMode
    ${If} $ModeGiven != "1"
        ReadRegStr $0 HKLM "${SETTINGS_KEY}" "InstallDir"
        ReadRegStr $1 HKCU "${SETTINGS_KEY}" "InstallDir"
        ${If} $0 != ""
        ${AndIf} $1 == ""
            StrCpy $AllUsers "1"
        ${EndIf}
    ${EndIf}
    Call UseMode
    ${If} ${Silent}
    ${OrIf} $ModeGiven == "1"
        Call NeedRights
    ${EndIf}
FunctionEnd

Function ModePage
    ${If} $ModeGiven == "1"
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "选择安装方式" "为谁安装${PRODUCT}？"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 10u 100% 12u "只为我安装（推荐，不需要管理员权限）"
    Pop $ForMeButton
    ${NSD_CreateLabel} 12u 24u 100% 12u "安装到 $LOCALAPPDATA\Programs\lansong"
    Pop $0
    ${NSD_CreateRadioButton} 0 48u 100% 12u "为这台电脑的所有用户安装（需要管理员权限）"
    Pop $ForAllButton
    ${If} $AllUsers == "1"
        ${NSD_Check} $ForAllButton
    ${Else}
        ${NSD_Check} $ForMeButton
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ForAllButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $AllUsers "1"
    ${Else}
        StrCpy $AllUsers ""
    ${EndIf}
    Call UseMode
    Call NeedRights
FunctionEnd

; The browser extension ships beside the programs (its folder for the Chromium family, the .xpi
; for Firefox), and the browsers find its host, lansong-native-host.exe, by these keys: for this
; user (HKCU) or for everyone (HKLM), as the programs are installed. NATIVE_HOST is the host's
; name, as the extension calls it.
!macro NATIVE_HOST_KEYS DO
    !insertmacro ${DO} "Software\Google\Chrome\NativeMessagingHosts\${NATIVE_HOST}" "chromium"
    !insertmacro ${DO} "Software\Chromium\NativeMessagingHosts\${NATIVE_HOST}" "chromium"
    !insertmacro ${DO} "Software\Microsoft\Edge\NativeMessagingHosts\${NATIVE_HOST}" "chromium"
    !insertmacro ${DO} "Software\Mozilla\NativeMessagingHosts\${NATIVE_HOST}" "firefox"
!macroend
!macro WRITE_HOST_KEY KEY BROWSER
    WriteRegStr SHCTX "${KEY}" "" "$INSTDIR\${NATIVE_HOST}.${BROWSER}.json"
!macroend
!macro DELETE_HOST_KEY KEY BROWSER
    DeleteRegKey SHCTX "${KEY}"
!macroend

!macro INSTALL_BROWSER_EXTENSION
    File "${SOURCE}\lansong-native-host.exe"
    File "${SOURCE}\${NATIVE_HOST}.chromium.json"
    File "${SOURCE}\${NATIVE_HOST}.firefox.json"
    File "${SOURCE}\lansong-browser-extension.xpi"
    ; An upgrade leaves no file of the extension's last version behind.
    RMDir /r "$INSTDIR\browser-extension"
    SetOutPath "$INSTDIR\browser-extension"
    File /r "${SOURCE}\browser-extension\*"
    SetOutPath "$INSTDIR"
    !insertmacro NATIVE_HOST_KEYS WRITE_HOST_KEY
!macroend

Section "${PRODUCT}" Program
    SectionIn RO
    ; Replacing a running lansong.exe would fail half-way.
    ${If} ${FileExists} "$INSTDIR\lansong.exe"
        Call WaitForClosedWindow
    ${EndIf}
    SetOutPath "$INSTDIR"
    File "${SOURCE}\lansong.exe"
    File "${SOURCE}\lansong-cli.exe"
    !insertmacro INSTALL_BROWSER_EXTENSION
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\lansong.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

    ; The entry of "Apps and features", for everyone (HKLM) or for this user (HKCU).
    ${If} $AllUsers == "1"
        StrCpy $0 "/AllUsers"
    ${Else}
        StrCpy $0 "/CurrentUser"
    ${EndIf}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lansong.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ; _?= keeps the uninstaller in this process, so that whoever started it waits for its end.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0 _?=$INSTDIR'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $0 /S _?=$INSTDIR'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    IntFmt $1 "0x%08X" $1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd


; Most users start their programs from the desktop; the shortcut is for the same users as the
; program (the common desktop when for everyone).
Section "在桌面上创建快捷方式" DesktopShortcut
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NoDesktopShortcut" $1
    ${IfNot} ${Errors}
        Return
    ${EndIf}
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\lansong.exe"
SectionEnd

Function un.onInit
    SetRegView 64
    ; The uninstaller knows its own folder; its mode is the command line's or, when the
    ; uninstaller is started by hand, the one whose entry names this folder.
    StrCpy $FolderGiven "1"
    StrCpy $AllUsers ""
    Call un.ReadMode
    ${If} $ModeGiven != "1"
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 == $INSTDIR
            StrCpy $AllUsers "1"
        ${EndIf}
    ${EndIf}
    Call un.UseMode
    Call un.NeedRights
    Call un.WaitForClosedWindow
FunctionEnd

; Started in its folder (with _?=), the uninstaller can't delete itself while it runs. Windows
; lets a running program be renamed: it moves into the temporary folder, removed there at the
; next start. Where that is refused (wine), a hidden command removes it and the folder as soon
; as this process has ended, trying for half a minute.
Function un.LeaveFolder
    GetTempFileName $0
    Delete "$0"
    ClearErrors
    Rename "$EXEPATH" "$0"
    ${IfNot} ${Errors}
        Delete /REBOOTOK "$0"
        Return
    ${EndIf}
    StrCpy $1 "$0.cmd"
    FileOpen $2 "$1" w
    ; Out of the folder it removes.
    FileWrite $2 '@echo off$\r$\ncd /d "%~dp0"$\r$\nfor /L %%n in (1,1,60) do ($\r$\n'
    FileWrite $2 '  del /f /q "$EXEPATH" >nul 2>&1$\r$\n'
    FileWrite $2 '  if not exist "$EXEPATH" goto gone$\r$\n'
    FileWrite $2 '  ping -n 2 127.0.0.1 >nul$\r$\n)$\r$\n'
    FileWrite $2 ':gone$\r$\nrmdir "$INSTDIR" >nul 2>&1$\r$\ndel /f /q "%~f0" >nul 2>&1$\r$\n'
    FileClose $2
    SetOutPath "$TEMP"
    ExecShell "" "$SYSDIR\cmd.exe" '/D /Q /C "$1"' SW_HIDE
FunctionEnd

Section "Uninstall"
    ; The window may have been opened again while the pages were shown.
    Call un.WaitForClosedWindow
    !insertmacro NATIVE_HOST_KEYS DELETE_HOST_KEY
    Delete "$INSTDIR\lansong-native-host.exe"
    Delete "$INSTDIR\${NATIVE_HOST}.chromium.json"
    Delete "$INSTDIR\${NATIVE_HOST}.firefox.json"
    Delete "$INSTDIR\lansong-browser-extension.xpi"
    RMDir /r "$INSTDIR\browser-extension"
    Delete "$INSTDIR\lansong.exe"
    Delete "$INSTDIR\lansong-cli.exe"
    Delete "$INSTDIR\uninstall.exe"
    ${If} $EXEDIR == $INSTDIR
        Call un.LeaveFolder
    ${EndIf}
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\卸载${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    DeleteRegValue SHCTX "${SETTINGS_KEY}" "InstallDir"
    DeleteRegKey /ifempty SHCTX "${SETTINGS_KEY}"
SectionEnd
