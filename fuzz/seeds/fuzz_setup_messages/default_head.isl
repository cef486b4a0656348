; The installer's default messages. A script's [Messages] section can replace any of them.
; %n starts a new line; %1, %2... are filled in by the installer.

[Messages]
AboutSetupMenuItem=&About the installer...
AboutSetupMessage=%1 installer%n%2
AboutSetupNote=
AboutSetupTitle=About the installer
AdminPrivilegesRequired=You must be logged in as an administrator to install this program.
BadDirName16=A folder name may not contain any of these characters:%n%n%1
BadDirName32=A folder name may not contain any of these characters:%n%n%1
BadGroupName=A group name may not contain any of these characters:%n%n%1
ButtonBack=< &Back
ButtonBrowse=B&rowse...
