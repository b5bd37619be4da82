; The reference for the first-paint benchmark: an installer with the standard
; Modern UI pages, as makensis makes it for the same architecture. Nothing is
; installed; only the time to its first painted page is measured.
;   makensis -DTARGET=x86-unicode|amd64-unicode -DOUTFILE=<exe> -DLICENSE=<text file>
Target ${TARGET}
Unicode true
!include MUI2.nsh

Name "Parlomind"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\ParlomindReference"
RequestExecutionLevel admin
SetCompressor lzma

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "SimpChinese"

Section
  SetOutPath "$INSTDIR"
SectionEnd
