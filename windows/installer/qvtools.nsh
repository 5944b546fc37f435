; What qvtools adds to CPack's NSIS installer. installer.cmake puts this text
; into CMake's own template, just before .onInit, so CPack fills in the
; @CPACK_...@ values here as it does there.

!include "LogicLib.nsh"
!include "FileFunc.nsh"

; A silent install has no pages, so the command line says what they would:
;   /BOARD       take the simulated board (training machines)
;   /PATH=USER   put qvtool's folder on this user's PATH (ALL: every user's;
;                NONE: leave PATH alone, the default)
; With /PATH=ALL every user runs what the folder holds: a /D= folder other
; than Program Files must be writable by administrators only (README.md).
; Called last in .onInit, after the previous installation's components are
; read back, so that the command line wins.
Function qvCommandLine
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/BOARD" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${simboard}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/PATH=" $R1
  ${IfNot} ${Errors}
    ; The three choices of CPack's options page, in its own file.
    ${If} $R1 == "NONE"
      StrCpy $R2 "1"
      StrCpy $R3 "0"
      StrCpy $R4 "0"
    ${ElseIf} $R1 == "ALL"
      StrCpy $R2 "0"
      StrCpy $R3 "1"
      StrCpy $R4 "0"
    ${ElseIf} $R1 == "USER"
      StrCpy $R2 "0"
      StrCpy $R3 "0"
      StrCpy $R4 "1"
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/PATH= takes NONE, USER or ALL, not $\"$R1$\"." /SD IDOK
      ; Status 2, "aborted by the script".
      Quit
    ${EndIf}
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" $R2
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" $R3
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" $R4
  ${EndIf}
FunctionEnd

; What regsvr32 /u leaves: the board's record key and the device category's
; instance key, when they hold nothing else.
!macro qvForgetBoard
  ExecWait '"$SYSDIR\regsvr32.exe" /u /s "$INSTDIR\bin\qvsimboard.dll"'
  DeleteRegKey /ifempty HKLM "Software\QvSimBoard"
  DeleteRegKey /ifempty HKCR "CLSID\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\Instance"
!macroend

; The board registers itself (DllRegisterServer, through regsvr32) from the
; world of QV_SIM, else its built-in one. Runs after the component sections:
; a board dropped by running the installer again is unregistered here, while
; its DLL is still there (the files of a dropped component go after this).
Function qvRegisterBoard
  StrCpy $0 "not run"
  ${If} ${SectionIsSelected} ${simboard}
    ClearErrors
    ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\bin\qvsimboard.dll"' $0
    ${If} $0 != 0
      DetailPrint "regsvr32 qvsimboard.dll: $0"
      MessageBox MB_OK|MB_ICONEXCLAMATION "The simulated board could not be registered (regsvr32: $0).$\nREADME-simboard.txt in $INSTDIR\bin says how to register it by hand." /SD IDOK
      ; A silent install on a training machine must not pass for a good one.
      SetErrorLevel 3
    ${EndIf}
  ${ElseIf} $simboard_was_installed == 1
    !insertmacro qvForgetBoard
  ${EndIf}
FunctionEnd

; Only a board that this installation took, and while its DLL is still there:
; regsvr32 /u of another copy would take away that copy's registration.
Function un.qvUnregisterBoard
  ClearErrors
  ReadRegDWORD $0 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\Components\simboard" "Installed"
  ${IfNot} ${Errors}
  ${AndIf} $0 == 1
  ${AndIf} ${FileExists} "$INSTDIR\bin\qvsimboard.dll"
    !insertmacro qvForgetBoard
  ${EndIf}
FunctionEnd

; The template removes Software\VENDOR\KEY but leaves Software\VENDOR, empty;
; and taking our folder off a user PATH that held only it leaves PATH empty.
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@"
  ClearErrors
  ReadRegStr $0 HKCU "Environment" "PATH"
  ${IfNot} ${Errors}
  ${AndIf} $0 == ""
    DeleteRegValue HKCU "Environment" "PATH"
  ${EndIf}
FunctionEnd
