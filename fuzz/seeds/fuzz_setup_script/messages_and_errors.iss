[Setup]
Bits=32
AppName=Icons
AppVerName=Icons 1.0
DefaultDirName={pf}\Icons
Uninstallable=0
MessagesFile=compiler:DEFAULT.ISL
[Messages]
ButtonNext=Go %non==ward
ButtonOK=
[Dirs]
Name: "a""b"; MinVersion: 4.x,4
Name: {olddata}\x
