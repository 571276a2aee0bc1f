; The Kelvaro setup program, made by scripts/package-windows.sh with NSIS's makensis:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> kelvaro.nsi
; WINDOW (defined when the folder holds kelvaro.exe) adds the window's shortcut.
; STAGE holds the programs' folder as the zip has it (Kelvaro\) and files.nsh / unfiles.nsh,
; the lines that install and remove exactly its program files (written by the same script).
;
; What goes where:
;   Program Files\Kelvaro         the programs and what they load, the licences, the uninstaller
;                                 and the mark Kelvaro.installed, which sends the settings to
;                                 %APPDATA%\Kelvaro always (settings/Settings.h)
;   %ProgramData%\Kelvaro         the example PLU.CSV and gonder.bat, for the shop to edit, and
;                                 the "Start in" of the shortcut, where PLUDAT is written: every
;                                 user may write there, but gonder.bat, which every user's send
;                                 runs, only an administrator may change
;   Start menu\Kelvaro            Kelvaro and the README
; An upgrade removes the earlier programs with their own uninstaller first; the shop's files
; in %ProgramData% and %APPDATA% are never replaced nor removed. /S installs silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Kelvaro"
!define PUBLISHER "The Kelvaro authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro"
!define SHOP_FOLDER "$COMMONPROGRAMDATA\Kelvaro"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvaro"
InstallDirRegKey HKLM "Software\Kelvaro" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 the Kelvaro authors, MIT licence"

!define MUI_ICON "${STAGE}/kelvaro.ico"
!define MUI_UNICON "${STAGE}/kelvaro.ico"
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\kelvaro.exe"
  !define PROGRAM_ICON "$INSTDIR\kelvaro.exe"
!else
  !define PROGRAM_ICON "$INSTDIR\kelvaro-cli.exe"
!endif
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-Windows.txt"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/Kelvaro/licences/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Kelvaro"
  ; An earlier install: its own uninstaller takes its program files away (and leaves the
  ; shop's), waited for in place (_?=), then removed itself.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\Uninstall.exe"
    ExecWait '"$0\Uninstall.exe" /S _?=$0'
    Delete "$0\Uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOverwrite on
  !include "${STAGE}/files.nsh"
  SetOutPath "$INSTDIR"
  FileOpen $1 "$INSTDIR\Kelvaro.installed" w
  FileWrite $1 "Installed by the Kelvaro setup: the settings, the send journal and the kept$\r$\n"
  FileWrite $1 "copies are in %APPDATA%\Kelvaro, the example list and gonder.bat in$\r$\n"
  FileWrite $1 "%ProgramData%\Kelvaro.$\r$\n"
  FileClose $1
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shop's own files: put there once, never replaced. The users (S-1-5-32-545) may change
  ; what is in the folder; gonder.bat only the administrators (S-1-5-32-544) and the system,
  ; so that no user can plant a script that another's send would run.
  CreateDirectory "${SHOP_FOLDER}"
  SetOutPath "${SHOP_FOLDER}"
  SetOverwrite off
  File "${STAGE}/Kelvaro/PLU.CSV"
  File "${STAGE}/Kelvaro/gonder.bat"
  SetOverwrite on
  nsExec::Exec 'icacls "${SHOP_FOLDER}" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $1
  nsExec::Exec 'icacls "${SHOP_FOLDER}\gonder.bat" /inheritance:r /grant:r *S-1-5-32-544:F *S-1-5-18:F *S-1-5-32-545:RX'
  Pop $1

  ; Started from the menu, the window works in the shop's folder: PLUDAT goes there and the
  ; shop's gonder.bat is found there.
  CreateDirectory "$SMPROGRAMS\Kelvaro"
  SetOutPath "${SHOP_FOLDER}"
  !ifdef WINDOW
    CreateShortcut "$SMPROGRAMS\Kelvaro\Kelvaro.lnk" "$INSTDIR\kelvaro.exe" "" "$INSTDIR\kelvaro.exe" 0
  !endif
  CreateShortcut "$SMPROGRAMS\Kelvaro\README.lnk" "$INSTDIR\README-Windows.txt"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "Software\Kelvaro" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"${PROGRAM_ICON}",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
SectionEnd

Section "Uninstall"
  ; Exactly the files the setup put there; a folder goes only when nothing else is left in it.
  !include "${STAGE}/unfiles.nsh"
  Delete "$INSTDIR\Kelvaro.installed"
  Delete "$SMPROGRAMS\Kelvaro\Kelvaro.lnk"
  Delete "$SMPROGRAMS\Kelvaro\README.lnk"
  RMDir "$SMPROGRAMS\Kelvaro"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kelvaro"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
