[Setup]
Bits=32
AppName=Icons
AppVerName=Icons 1.0
DefaultDirName={pf}\Icons
MinVersion=4.1,4
[Dirs]
Name: {app}\x; Flags: uninsneveruninstall
[Icons]
Name: "{group}\My Icon"; Filename: {app}\a.txt; IconIndex: -2; Flags: runminimized useapppaths
[INI]
Filename: {win}\x.ini; Section: S; Key: K; String: "v;w"
[Registry]
Root: hklm; Subkey: Software\A; ValueType: dword; ValueData: $10
Root: HKCC; Subkey: B; ValueType: binary; ValueData: 01 ff  7A
Root: HKCU; Subkey: C; ValueType: multisz; ValueData: a{break}b
[Run]
Filename: {app}\a.txt; Flags: waituntilidle shellexec
[UninstallRun]
Filename: x; Flags: nowait
[InstallDelete]
Type: dirifempty; Name: {app}\old
[UninstallDelete]
Type: files; Name: {app}\*.log
[Files]
Source: a.txt; DestDir: {app}; CopyMode: alwaysskipifsameorolder; Attribs: hidden system; FontInstall: My Font; Flags: isreadme
Source: *.TXT; DestDir: {app}\texts; Flags: restartreplace regserver
Source: sub\c.txt; DestDir: {tmp}
Source: {src}\extra.dat; DestDir: {app}\sub\; Flags: external; OnlyBelowVersion: 5,5
