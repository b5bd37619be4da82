; The demo product's package, made the way a product team makes one: an NSIS
; installer that puts parlomind.exe and its data into the install folder,
; writes its own uninstaller there as uninst.ep, creates the shortcuts it is
; asked for, and, started with -console=show, tells ParlomindSetup.exe how it
; goes through the console protocol (docs/package-contract.md). The
; uninstaller it writes is the one the next update runs to remove this version.
;
; makensis -INPUTCHARSET UTF8 with these defines (tools/demo_product/CMakeLists.txt):
;   TARGET        x86-unicode or amd64-unicode
;   OUTFILE       the package to write
;   PRODUCT_EXE   the demo window program, installed as parlomind.exe
;   PRODUCT_DATA  the product's data, installed as parlomind.dat
;   VERSION       major.minor.build of this build
;   FAIL_ON_PURPOSE  (optional) a package that reports a damaged payload
;                    instead of installing: what a broken download of a real
;                    package looks like to the installer
;   STARTUP_STYLE    (optional) the start-up style it reports: NonStartup
;                    (the default), AutoStartup or UserStartup

Target ${TARGET}
!ifndef STARTUP_STYLE
  !define STARTUP_STYLE NonStartup
!endif
!include LogicLib.nsh
!include FileFunc.nsh

Name "Parlomind"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\parlomind"
; ParlomindSetup.exe runs elevated; the package asks for no more than that.
RequestExecutionLevel admin
; Not solid, so that the data can be stored as it is (below).
SetCompressor lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALLER "uninst.ep"
!define RECORD_KEY "Software\KorVaneSoft\parlomind"

Var Console       ; standard output when started with -console=show, else empty
Var Lang          ; -inslang=, empty when not given
Var DesktopLink   ; -dsc=true
Var QuickLink     ; -ssc=true

; ---------------------------------------------------------------------------
; Console output. Each line goes out as UTF-8 ending in CR LF, in one write,
; so that a reader never sees half a line from us.

!macro SayFunction UN
Function ${UN}Say
  Exch $0
  Push $1
  Push $2
  Push $3
  ${If} $Console != ""
    StrCpy $0 "$0$\r$\n"
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r1'
    ${If} $1 > 1
      System::Alloc $1
      Pop $2
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p r2, i r1, p 0, p 0)'
      IntOp $1 $1 - 1  ; not the terminating zero
      System::Call 'kernel32::WriteFile(p $Console, p r2, i r1, *i .r3, p 0)'
      System::Free $2
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Reads the command line: the switches the installer passes and which of
; them this program acts on. /S, /D= and _?= are NSIS's own and already
; taken by the time this runs.
Function ${UN}ReadCommandLine
  Push $0
  Push $1
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "-console=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == "show"
    System::Call 'kernel32::GetStdHandle(i -11) p .r1'
    ${If} $1 != 0
    ${AndIf} $1 != -1
      StrCpy $Console $1
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "-inslang=" $Lang
  ClearErrors
  ${GetOptions} $0 "-dsc=" $DesktopLink
  ClearErrors
  ${GetOptions} $0 "-ssc=" $QuickLink
  ; -instdir= carries the same folder as /D=, quoted; a folder with a blank
  ; after " /" would cut /D= short, the quoted copy never is.
  ClearErrors
  ${GetOptions} $0 "-instdir=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
  ClearErrors
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro SayFunction ""
!insertmacro SayFunction "un."

!macro Say LINE
  Push `${LINE}`
  !ifdef __UNINSTALL__
    Call un.Say
  !else
    Call Say
  !endif
!macroend
!define Say "!insertmacro Say"

; Reports the error and ends the install with a failure exit code.
!macro Fail TEXT
  ${Say} `Error=${TEXT}`
  SetErrorLevel 2
  Quit
!macroend
!define Fail "!insertmacro Fail"

; ---------------------------------------------------------------------------
; The installer.

Function .onInit
  Call ReadCommandLine
  ${Say} "Encode=UTF8"
  ${Say} "InstallVersion=${VERSION}"
FunctionEnd

Section "Parlomind"
  ${Say} "Progress=0.05"
!ifdef FAIL_ON_PURPOSE
  ${Fail} "安装包已损坏"
!endif

  ClearErrors
  CreateDirectory "$INSTDIR"
  ${If} ${Errors}
    ${Fail} "无法创建安装目录 $INSTDIR"
  ${EndIf}
  SetOutPath "$INSTDIR"
  ; "try": a file that cannot be written sets the error flag instead of
  ; asking the (absent) user to retry.
  SetOverwrite try

  ClearErrors
  File "/oname=parlomind.exe" "${PRODUCT_EXE}"
  ${If} ${Errors}
    ${Fail} "无法写入 $INSTDIR\parlomind.exe"
  ${EndIf}
  ${Say} "Progress=0.3"

  ; Stored, not compressed: a real package is megabytes large, and the
  ; downloaders refuse anything under 1 MiB as a broken answer.
  SetCompress off
  ClearErrors
  File "/oname=parlomind.dat" "${PRODUCT_DATA}"
  SetCompress auto
  ${If} ${Errors}
    ${Fail} "无法写入 $INSTDIR\parlomind.dat"
  ${EndIf}
  ${Say} "Progress=0.7"

  ${If} $Lang != ""
    WriteINIStr "$INSTDIR\config.ini" "Install" "Language" "$Lang"
  ${EndIf}

  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    ${Fail} "无法写入 $INSTDIR\${UNINSTALLER}"
  ${EndIf}
  ${Say} "Progress=0.85"

  ; A missing shortcut does not make the product unusable: no failure.
  ${If} $DesktopLink == "true"
    CreateShortcut "$DESKTOP\Parlomind.lnk" "$INSTDIR\parlomind.exe"
  ${EndIf}
  ${If} $QuickLink == "true"
    CreateDirectory "$QUICKLAUNCH"
    CreateShortcut "$QUICKLAUNCH\Parlomind.lnk" "$INSTDIR\parlomind.exe"
  ${EndIf}
  ${Say} "Progress=0.95"

  ${Say} "InstPath=$INSTDIR"
  ${Say} "ExePath=$INSTDIR\parlomind.exe"
  ${Say} "UninstEp=$INSTDIR\${UNINSTALLER}"
  ${Say} "StartupStyle=${STARTUP_STYLE}"
  ${Say} "Progress=1"
  ${Say} "State=Success"
SectionEnd

; ---------------------------------------------------------------------------
; The uninstaller, written as uninst.ep. ParlomindSetup.exe runs a copy of it
; with "/S -adminact=.. -authorizationact=.. -console=show _?=<folder>".

!macro UnFail
  ${Say} "State=Fail"
  SetErrorLevel 2
  Quit
!macroend

; Sets the error flag when FILE exists and cannot be opened for writing:
; the product is running, or something else holds the file.
!macro CheckNotInUse FILE
  ${If} ${FileExists} "${FILE}"
    ClearErrors
    FileOpen $0 "${FILE}" a
    ${If} ${Errors}
      !insertmacro UnFail
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend

Function un.onInit
  Call un.ReadCommandLine
  ${Say} "Encode=UTF8"
FunctionEnd

Section "Uninstall"
  ${Say} "Progress=0.1"
  ; Everything is checked before anything goes, so a refused removal leaves
  ; a whole product behind, never half of one.
  !insertmacro CheckNotInUse "$INSTDIR\parlomind.exe"
  !insertmacro CheckNotInUse "$INSTDIR\parlomind.dat"
  ${Say} "Progress=0.3"

  ClearErrors
  Delete "$INSTDIR\parlomind.exe"
  Delete "$INSTDIR\parlomind.dat"
  Delete "$INSTDIR\config.ini"
  Delete "$INSTDIR\set.ini"
  Delete "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro UnFail
  ${EndIf}
  ${Say} "Progress=0.7"

  Delete "$DESKTOP\Parlomind.lnk"
  Delete "$QUICKLAUNCH\Parlomind.lnk"

  ; The record names this folder only until it is gone.
  ReadRegStr $0 HKCU "${RECORD_KEY}" "InstallPath"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKCU "${RECORD_KEY}"
  ${EndIf}

  ; Not recursive: files the user put there stay, and so does the folder.
  RMDir "$INSTDIR"
  ${Say} "Progress=1"
  ${Say} "State=Success"
SectionEnd
