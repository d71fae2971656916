REM A control file with four faults orba-check finds.
TITLE "Faulty sample"
:AGAIN
LOAD_VOL "ORBA9" "Disk 9"
COPYY "\README.TXT" "\ORBA.PRG\README.TXT"
ASK "Once more (Y/N)?" ""
GOTO "AGAIN"
