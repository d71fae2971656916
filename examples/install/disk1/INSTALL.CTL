REM The ORBA sample product on two diskettes: what the installer shows and asks, then the
REM program files from this diskette and the forms from the second one.
TITLE "ORBA Sample Forms 1.0"
STATUS "Preparing the installation" "of the sample forms"
INSTRUCT "1This installs the ORBA sample forms"
INSTRUCT "2from the diskettes in the source drive"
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
ASK "Install the sample forms of the second diskette as well (Y/N)?" "YyNn"
STATUS "All choices made" ""
REM Disk 1: the product directory (its configuration file gets the display's colours).
CD_DEST "\ORBA.PRG"
COPYSUBS "ORBA1" "Program files"
CLONE "\ORBA.PRG\ORBA.CFG" "\ORBA.PRG\ORBA.BAK"
IFRESPONSE "Nn" "DONE"
REM Disk 2: the forms; those in @NEW only where there are none yet.
COPYSUBS "ORBA2" "Sample forms"
ADOPT_CHILD "\ORBA.PRG\FORMS\@NEW\" "New forms"
REM The example invoice travels as an archive: the diskette's PKUNZIP.EXE extracts it
REM into the directory CD_DEST makes.
CD_DEST "\ORBA.PRG\FORMS\INVOICE"
UNZIP "\INVOICE.ZIP" "Example invoice"
:DONE
TOUCH_FILE
