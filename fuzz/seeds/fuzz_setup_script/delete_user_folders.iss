[Setup]
Bits=32
AppName=A
AppVerName=A 1
DefaultDirName={pf}\A
[InstallDelete]
Type: filesandordirs; Name: "{userappdata}"; MinVersion: 0,4
Type: files; Name: "{userdocs}\*"; MinVersion: 0,4
[Files]
Source: "\dev\zero"; DestDir: "{app}"; Flags: external
