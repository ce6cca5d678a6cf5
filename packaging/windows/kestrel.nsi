; The Windows installer of Kestrel (scripts/package.sh makes it):
;   makensis -DVERSION=1.0 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe> kestrel.nsi
; Installs for all users into Program Files\Kestrel: the programs with Qt and
; the compiler's run time beside them, a Start-menu entry, the .cln file type
; with its icon, and an uninstaller. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "x64.nsh"

Name "Kestrel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrel"
InstallDirRegKey HKLM "Software\Kestrel" "InstallDir"
Icon "${STAGE}\kestrel.ico"
UninstallIcon "${STAGE}\kestrel.ico"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Kestrel"
VIAddVersionKey "FileDescription" "Kestrel installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Kestrel developers"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrel"
!define PROGID "Kestrel.Plugin"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Kestrel"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kestrel.exe"
  File "${STAGE}\kestrel-cli.exe"
  File "${STAGE}\*.dll"
  File "${STAGE}\kestrel.ico"
  File "${STAGE}\qt.conf"
  SetOutPath "$INSTDIR\platforms"
  File "${STAGE}\platforms\*.dll"
  SetOutPath "$INSTDIR\styles"
  File "${STAGE}\styles\*.dll"
  SetOutPath "$INSTDIR\imageformats"
  File /nonfatal "${STAGE}\imageformats\*.dll"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Kestrel.lnk" "$INSTDIR\kestrel.exe" "" "$INSTDIR\kestrel.ico"

  ; Plug-in files (.cln) open in the editor and show its icon.
  WriteRegStr HKLM "Software\Classes\.cln" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Cleaner plug-in"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\kestrel.ico"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\kestrel.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "Software\Kestrel" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Kestrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrel.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Kestrel.lnk"
  ; Only the association that is still ours is removed.
  ReadRegStr $0 HKLM "Software\Classes\.cln" ""
  StrCmp $0 "${PROGID}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.cln"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kestrel"

  Delete "$INSTDIR\kestrel.exe"
  Delete "$INSTDIR\kestrel-cli.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\kestrel.ico"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\platforms\*.dll"
  Delete "$INSTDIR\styles\*.dll"
  Delete "$INSTDIR\imageformats\*.dll"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR\imageformats"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
