/*
 * Builds shell commands that start the program in a virtual X display, and turns what it prints
 * into a report. RunProgram starts it directly, while RunProgramWithActions writes a script that
 * starts it in the background and runs the caller's actions beside it; both hand the output to
 * Parse. The wait, hover and click functions run nothing themselves: they return shell text for
 * those actions and rely on the $pid and $wid the script sets. The rest reads back the files a run
 * leaves behind.
 */
#include "program_run.h"

#include "support/shell.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using kivo_test::OnPath;
using kivo_test::Quote;

std::string ProgramRun::Value(const std::string& key) const {
  auto it = report.find(key);
  return it == report.end() ? "" : it->second;
}
// Gives -1 for a key that is missing or empty; text without a leading number gives 0.
long ProgramRun::Number(const std::string& key) const {
  std::string v = Value(key);
  return v.empty() ? -1 : std::strtol(v.c_str(), nullptr, 10);
}

std::string WhyProgramCannotRun() {
  if (std::string(KIVO_PROGRAM).empty()) return "the program is not built (no SDL2/ImGui)";
  if (!OnPath("xvfb-run") || !OnPath("Xvfb")) return "xvfb-run/Xvfb not installed";
  return "";
}

std::string WhyClicksCannotRun() {
  std::string why = WhyProgramCannotRun();
  if (why.empty() && !OnPath("xdotool")) why = "xdotool is not installed";
  return why;
}

namespace {

// A key reported more than once keeps its last value, and words without '=' are skipped.
ProgramRun Parse(ProgramRun run) {
  std::stringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("kivo-test: ", 0) != 0) continue;
    std::stringstream words(line.substr(11));
    std::string w;
    while (words >> w) {
      auto eq = w.find('=');
      if (eq == std::string::npos) continue;
      std::string key = w.substr(0, eq);
      // The title and the on-screen message run to the end of the line.
      if (key == "title" || key == "osd") {
        // w holds only the first word, "title=Kivo" of "title=Kivo Quenrath mod - Idle", so the
        // value is cut from the whole line.
        run.report[key] = line.substr(line.find(key + "=") + key.size() + 1);
        break;
      }
      run.report[key] = w.substr(eq + 1);
    }
  }
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& folder) {
  // env takes the quoted NAME=value words as settings; without it the shell would take a quoted
  // one for the command's name.
  std::string cmd = folder.empty() ? "env" : "cd " + Quote(folder) + " && env";
  for (const auto& e : env) cmd += " " + Quote(e);
  // -a picks a free display number, so runs side by side do not collide.
  cmd += " xvfb-run -a -s '-screen 0 1600x1200x24' " + Quote(KIVO_PROGRAM);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " 2>/dev/null";
  ProgramRun run;
  run.output = kivo_test::CommandOutput(cmd, &run.exitCode);
  return Parse(std::move(run));
}

// TempPath deletes the file it names, so calling this also removes an existing actions.sh.
std::string ActionsFolder() { return std::filesystem::path(TempPath("actions.sh")).parent_path().string(); }

ProgramRun RunProgramWithActions(const std::vector<std::string>& args, const std::string& actions,
                                 const std::vector<std::string>& env) {
  const std::string script = TempPath("actions.sh");
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return {};
    // The program runs in the temporary folder (its SRAM and other game
    // files land there), with the files of its arguments made absolute.
    std::string line = "env";
    for (const auto& e : env) line += " " + Quote(e);
    line += " " + Quote(std::filesystem::absolute(KIVO_PROGRAM).string());
    for (const auto& a : args) {
      std::error_code ec;
      // The script changes folder before the program starts, so a relative path would no longer
      // lead to its file. Options and words that name no existing file, such as "600", pass
      // unchanged.
      line += " " + Quote(!a.empty() && a[0] != '-' && std::filesystem::exists(a, ec)
                              ? std::filesystem::absolute(a).string()
                              : a);
    }
    const std::string folder = std::filesystem::path(script).parent_path().string();
    // The search blocks until the window exists, so the actions start with a usable $wid. The
    // closing wait makes the program's exit status the script's own.
    std::fprintf(f,
                 "cd %s || exit 1\n%s 2>/dev/null &\npid=$!\nwid=$(xdotool search --sync --name 'Kivo' | head -1)\n"
                 "%s\nwait $pid\n",
                 Quote(folder).c_str(), line.c_str(), actions.c_str());
    std::fclose(f);
  }
  ProgramRun run;
  run.output = kivo_test::CommandOutput("xvfb-run -a -s '-screen 0 1600x1200x24' sh " + Quote(script), &run.exitCode);
  return Parse(std::move(run));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The waits below give up after a minute: a safety net for a program that
// never gets there, far beyond what a loaded machine takes.
std::string WaitForMark(const std::string& marks, const std::string& name) {
  // awk exits 0 once a line's first field equals the name exactly. 600 rounds of 0.1 s make the
  // minute; after that the script simply goes on to the next action.
  return "i=0; while [ $i -lt 600 ] && ! awk -v n=" + Quote(name) + " '$1==n{f=1} END{exit !f}' " + Quote(marks) +
         " 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n";
}

std::string WaitUntilUnmarked(const std::string& marks, const std::string& name) {
  // A marks file that cannot be read makes awk fail, which ends the wait as if the name were gone.
  return "i=0; while [ $i -lt 600 ] && awk -v n=" + Quote(name) + " '$1==n{f=1} END{exit !f}' " + Quote(marks) +
         " 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n";
}

std::string WaitForFile(const std::string& file) {
  return "i=0; while [ $i -lt 600 ] && [ ! -e " + Quote(file) + " ]; do sleep 0.1; i=$((i+1)); done\n";
}

std::string WaitForExit() {
  // kill -0 sends no signal and only asks whether the process exists.
  return "i=0; while kill -0 $pid 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
         "kill $pid 2>/dev/null\n";
}

std::string WaitForFrame(const std::string& trace, unsigned frame) {
  // Splitting at '=' and space makes $2 the frame number, and +0 makes the comparison numeric, so
  // 100 counts as later than 60.
  return "i=0; while [ $i -lt 600 ] && ! awk -v n=" + std::to_string(frame) +
         " -F'[= ]' '$1==\"frame\" && $2+0>=n{f=1} END{exit !f}' " + Quote(trace) +
         " 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n";
}

std::string HoverMark(const std::string& marks, const std::string& name) {
  // set -- puts the mark's two coordinates in $1 and $2, replacing the script's earlier positional
  // parameters.
  return WaitForMark(marks, name) + "set -- $(awk -v n=" + Quote(name) + " '$1==n{print $2, $3}' " + Quote(marks) +
         ")\nxdotool windowfocus --sync \"$wid\"\n"
         "xdotool mousemove --window \"$wid\" \"$1\" \"$2\"\nsleep 0.3\n";
}

std::string ClickMark(const std::string& marks, const std::string& name) {
  return HoverMark(marks, name) + "xdotool click 1\nsleep 0.5\n";
}

uint32_t Image::At(int x, int y) const {
  // No pixel can equal this value, as real colours end at 0xFFFFFF.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

bool Image::Load(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on an error in the calls below. The size may already have changed by
  // then, so use the image only after Load returns true.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  // Palette, grey and alpha pictures as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Makes the colour type and depth queried next describe the converted rows, not the file.
  png_read_update_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  // Rows are packed at three bytes a pixel, which is why other formats are refused above.
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) png_read_row(png, &rgb[static_cast<size_t>(y) * width * 3], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

std::string TempPath(const std::string& name) {
  // The process id keeps test processes running at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("kivo_window_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto p = dir / name;
  // A leftover file would end a wait too early. Call this once per file and keep the path, since a
  // second call deletes what was written.
  std::filesystem::remove(p);
  return p.string();
}

HashTrace ReadHashTrace(const std::string& path) {
  HashTrace t;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("frame=", 0) == 0) {
      const size_t space = line.find(' ');
      // With "frame=60 " the space is at 8: the number is the two characters from 6, and the hash
      // starts at 14.
      t.frames.emplace_back(static_cast<unsigned>(std::stoul(line.substr(6, space - 6))), line.substr(space + 6));
    } else if (line.rfind("message=", 0) == 0) {
      t.messages.push_back(line.substr(8));
      // A message after three frames stores 3, so frames[2] is the last frame before it; 0 means
      // none came before.
      t.messageAt.push_back(t.frames.size());
    }
  }
  return t;
}

HashTrace::Repeats HashTrace::RepeatedFrames() const {
  Repeats r;
  std::map<unsigned, std::string> first;
  for (const auto& [frame, hash] : frames) {
    // emplace keeps the first hash, so later sightings are compared with that one. Hashes a, b, a
    // for frame 5 give a count of 2 and list 5 once.
    auto [it, added] = first.emplace(frame, hash);
    if (added) continue;
    ++r.count;
    if (hash != it->second) r.differing.push_back(frame);
  }
  return r;
}
