[Setup]
Bits=32
AppName=Icons
AppVerName=Icons 1.0
DefaultDirName={pf}\Icons
