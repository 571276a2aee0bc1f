@echo off
rem Stands in for the transfer to the DIGI scales: keeps a time-stamped copy of the PLUDAT
rem that was just written in the current directory, in outbox\ beside this file.
setlocal
set "outbox=%~dp0outbox"
if not exist "%outbox%" mkdir "%outbox%"
rem The date and the time are written as the user's locale has them: keep their digits.
set "stamp=%DATE%-%TIME%"
for %%c in ("/" "." ":" "," " ") do call set "stamp=%%stamp:%%~c=%%"
rem Windows may give the time to the minute only: a second copy that minute gets "-2", ...
set "target=%outbox%\PLUDAT-%stamp%"
set n=1
:free
if not exist "%target%" goto copy
set /a n+=1
set "target=%outbox%\PLUDAT-%stamp%-%n%"
goto free
:copy
copy /b PLUDAT "%target%" > nul
if errorlevel 1 exit /b 1
echo gonder.bat: PLUDAT copied to %target%
