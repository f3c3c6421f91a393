; SPDX-License-Identifier: MIT
; The Windows installer, for the user who runs it: no administrator rights, no elevation prompt,
; so a technician can install it on any laptop and silent mode (/S) never stops at a prompt.
; Built by dist/windows/package.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DFILES=folder -DICON=file.ico -DOUTFILE=file.exe
; Wine here is 64-bit only and cannot run the default 32-bit stub.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define TITLE "KRT40-VN – nastavení IP adresy"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\krt40-ip"
!define PUBLISHER "krt40-ip contributors"

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\krt40-ip"
; A reinstall goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
BrandingText "krt40-ip ${VERSION}"
!define MUI_WELCOMEPAGE_TITLE_3LINES
!define MUI_WELCOMEPAGE_TEXT "Průvodce nainstaluje okno „${TITLE}“, řádkový nástroj krt40-setip a emulátor zařízení krt40-emulator, jen pro vás: práva správce nejsou potřeba.$\r$\n$\r$\nPokračujte kliknutím na tlačítko Další."
!define MUI_FINISHPAGE_RUN "$INSTDIR\krt40-ip.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductName" "krt40-ip"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "FileDescription" "Instalace: ${TITLE}"
VIAddVersionKey /LANG=${LANG_CZECH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_CZECH} "LegalCopyright" "MIT, ${PUBLISHER}"

Section
    SetOutPath "$INSTDIR"
    File "${FILES}/krt40-ip.exe"
    File "${FILES}/krt40-setip.exe"
    File "${FILES}/krt40-emulator.exe"
    File "${FILES}/ČTIMNE.txt"
    File "${FILES}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\krt40-ip.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\krt40-ip.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes: a folder chosen by the user may hold other files.
Section "Uninstall"
    Delete "$SMPROGRAMS\${TITLE}.lnk"
    Delete "$INSTDIR\krt40-ip.exe"
    Delete "$INSTDIR\krt40-setip.exe"
    Delete "$INSTDIR\krt40-emulator.exe"
    Delete "$INSTDIR\ČTIMNE.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
