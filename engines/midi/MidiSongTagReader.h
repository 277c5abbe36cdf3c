#pragma once
// Installs the MIDI song-information reader into the song-file tag reader of the shell, which
// cannot reach the engines itself. Called once at start.
void InstallMidiSongTagReader();
