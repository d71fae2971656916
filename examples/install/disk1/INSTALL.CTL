REM The ORBA sample forms: what the installer shows and asks before it copies anything.
TITLE "ORBA Sample Forms 1.0"
STATUS "Preparing the installation" "of the sample forms"
INSTRUCT "1This installs the ORBA sample forms"
INSTRUCT "2from the diskette in the source drive"
INSTRUCT "3onto the destination drive."
INSTRUCT "5Press any key to begin"
PAUSE ""
IFMONO "MONO"
LOG "Colour display"
GOTO "DISPLAY_DONE"
:MONO
LOG "Monochrome display"
:DISPLAY_DONE
IFEXIST "\ORBA.PRG\ORBA.CFG" "UPDATE"
LOG "Installation"
LOG_UPDATE "NEW" ""
GOTO "CHOOSE"
:UPDATE
LOG "Installation"
LOG_UPDATE "UPDATE" "of an earlier one"
:CHOOSE
ASK "Install the example invoice as well (Y/N)?" "YyNn"
IFRESPONSE "Nn" "NO_INVOICE"
LOG "Example invoice"
LOG_UPDATE "SELECTED" ""
GOTO "DONE"
:NO_INVOICE
LOG "Example invoice"
LOG_UPDATE "LEFT OUT" ""
:DONE
STATUS "All choices made" ""
