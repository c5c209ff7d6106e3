// The disc when it comes from image files: the track table of open files,
// the loaders (cue sheets, ISO and raw BIN images with companion MP3/WAV
// files), the per-tick sector reader and the closing of it all.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct CdTrackRecord {
  std::FILE* File;      // record 0 always the data file; may be shared with it
  std::FILE* PcmFile;   // an MP3 track's decoded PCM, or null
  int32_t SectorCount;
  int32_t Kind;         // record 0: 1 ISO, 2 raw; others: 1 BINARY, 3 MP3, 4 WAV, 0 empty
  char FileName[512];
};
constexpr int kTrackIso = 1, kTrackRaw = 2, kTrackBinary = 1, kTrackMp3 = 3, kTrackWav = 4;
extern CdTrackRecord CdTrackTable[100];
extern char CueTrackFileNames[100][1024];
extern int32_t CueTrackFileKinds[100];
// Set while a movie's start resets a running CD game: closing keeps the
// files open and loading keeps the audio layout.
extern int32_t CdKeepTracksFlag;
// Set by the loader when an audio track of the sheet has no usable file.
extern int32_t CdAudioTracksMissing;
extern uint8_t CdSectorBuffer[2352];

int OpenCdImage(const std::string& name, uint8_t* header);
int LoadCueSheet(uint8_t* header, const std::string& cuePath);
int LoadIsoBinImage(uint8_t* header, const std::string& imagePath);
// The cue sheet's data file; out unchanged when the sheet cannot be opened.
void CueFindDataFile(std::string& out, const std::string& cuePath);
// Why the cue sheet at cuePath leads to no disc image, for the user: it
// cannot be read, names no data file, names one outside its folder, or one
// that cannot be read or is no CD image. Empty when its data file is a disc.
// The text names the sheet as shownAs when given (the name the user knows,
// such as "pack.zip|disc.cue" for a sheet taken out of an archive into a
// temporary file), else as cuePath.
std::string CueSheetProblem(const std::string& cuePath, const std::string& shownAs = {});
// name joined to the cue sheet's folder. Empty when name would leave that
// folder (an absolute name, a drive name or a ".." past the folder).
std::string ResolveCuePath(const std::string& cuePath, const std::string& name);
// Opens path for reading; when it does not exist as written, the file of its
// folder whose name matches without regard to case.
std::FILE* OpenCaseInsensitive(const std::string& path, std::string* found = nullptr);
// The bytes of the open data file past its last whole sector (a file cut
// off in the middle of a sector); 0 when it ends on a sector's end or no
// image is open. Those bytes are no sector of the disc and are never read.
int32_t CdDataFilePartialBytes();
int CdImageReadSector();
int CdStartTrackAudio(int startFlag);
void CloseCdTracks();
int CdDriverInit();
void CdDriverEnd();
