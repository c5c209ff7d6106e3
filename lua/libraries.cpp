// What every new script state gets before its file runs: the standard Lua
// libraries, the program's libraries and globals, the help texts of the
// native functions, and the value printer behind print and tostring.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "lua/host.h"

// Prepares a Lua state and turns Lua values into text. LuaRegisterLibraries opens the libraries in
// a fixed order, replaces the stock print and tostring, adds aliases and fills the help map once
// per process. Formatting runs through ValueText, which calls itself and TableText for nested
// values and passes a size limit down. Native functions are described from the help map, Lua
// functions from parameter names that DumpReader extracts from the output of lua_dump. The help
// map and the two lists that stop endless recursion are shared by the states.
extern "C" int luaopen_bit(lua_State* L);

namespace {

// The map is a local static, so it is built on first use and is ready even for a caller that runs
// during static initialisation. It stores bare pointers, so the texts must outlive it, as string
// literals do.
std::unordered_map<lua_CFunction, const char*>& Help() {
  static std::unordered_map<lua_CFunction, const char*> help;
  return help;
}
// Shared by the states: the C functions have the same addresses in each, so one pass over the rows
// is enough.
bool standardHelpDone = false;

// Standard-library rows: library (or metatable name when the flag is set),
// function, help text.
struct HelpRow {
  // Null means the function is a global and has no library table.
  const char* Library;
  const char* Name;
  const char* Text;
  bool Metatable;
};
// A row takes effect only if its function exists in the state. The map is keyed by C function, so
// where two names hold the same function, the later row's text wins.
const HelpRow kStandardHelp[] = {
    {"string", "byte", "str[,i=1[,j=i]]", false},
    {"string", "char", "...", false},
    {"string", "dump", "func", false},
    {"string", "find", "str,pattern[,init=1[,plain]]", false},
    {"string", "format", "formatstring,...", false},
    {"string", "gfind", "!deprecated!", false},
    {"string", "gmatch", "str,pattern", false},
    {"string", "gsub", "str,pattern,repl[,n]", false},
    {"string", "len", "str", false},
    {"string", "lower", "str", false},
    {"string", "match", "str,pattern[,init=1]", false},
    {"string", "rep", "str,n", false},
    {"string", "reverse", "str", false},
    {"string", "sub", "str,i[,j=-1]", false},
    {"string", "upper", "str", false},
    {nullptr, "module", "name[,...]", false},
    {nullptr, "require", "modname", false},
    {"package", "loadlib", "libname,funcname", false},
    {"package", "seeall", "module", false},
    {"coroutine", "create", "func", false},
    {"coroutine", "resume", "co[,val1,...]", false},
    {"coroutine", "running", "", false},
    {"coroutine", "status", "co", false},
    {"coroutine", "wrap", "func", false},
    {"coroutine", "yield", "...", false},
    {nullptr, "assert", "cond[,message]", false},
    {nullptr, "collectgarbage", "opt[,arg]", false},
    {nullptr, "gcinfo", "", false},
    {nullptr, "dofile", "filename", false},
    {nullptr, "error", "message[,level]", false},
    {nullptr, "getfenv", "[f]", false},
    {nullptr, "getmetatable", "object", false},
    {nullptr, "ipairs", "t", false},
    {nullptr, "load", "func[,chunkname]", false},
    {nullptr, "loadfile", "[filename]", false},
    {nullptr, "loadstring", "str[,chunkname]", false},
    {nullptr, "next", "table[,index]", false},
    {nullptr, "pairs", "t", false},
    {nullptr, "pcall", "f,arg1,...", false},
    {nullptr, "rawequal", "v1,v2", false},
    {nullptr, "rawget", "table,index", false},
    {nullptr, "rawset", "table,index,value", false},
    {nullptr, "select", "index,...", false},
    {nullptr, "setfenv", "f,table", false},
    {nullptr, "setmetatable", "table,metatable", false},
    {nullptr, "tonumber", "e[,base]", false},
    {nullptr, "type", "v", false},
    {nullptr, "unpack", "list[,i=1[,j=#list]]", false},
    {nullptr, "xpcall", "f,err", false},
    {nullptr, "newproxy", "[bool_or_proxy]", false},
    {"math", "abs", "x", false},
    {"math", "acos", "x", false},
    {"math", "asin", "x", false},
    {"math", "atan", "x", false},
    {"math", "atan2", "y,x", false},
    {"math", "ceil", "x", false},
    {"math", "cos", "rads", false},
    {"math", "cosh", "x", false},
    {"math", "deg", "x", false},
    {"math", "exp", "x", false},
    {"math", "floor", "x", false},
    {"math", "fmod", "x,y", false},
    {"math", "frexp", "x", false},
    {"math", "ldexp", "m,e", false},
    {"math", "log", "x", false},
    {"math", "log10", "x", false},
    {"math", "max", "x,...", false},
    {"math", "min", "x,...", false},
    {"math", "modf", "x", false},
    {"math", "pow", "x,y", false},
    {"math", "rad", "x", false},
    {"math", "random", "[m[,n]]", false},
    {"math", "randomseed", "x", false},
    {"math", "sin", "rads", false},
    {"math", "sinh", "x", false},
    {"math", "sqrt", "x", false},
    {"math", "tan", "rads", false},
    {"math", "tanh", "x", false},
    {"io", "close", "[file]", false},
    {"io", "flush", "", false},
    {"io", "input", "[file]", false},
    {"io", "lines", "[filename]", false},
    {"io", "open", "filename[,mode=\"r\"]", false},
    {"io", "output", "[file]", false},
    {"io", "popen", "prog,[model]", false},
    {"io", "read", "...", false},
    {"io", "tmpfile", "", false},
    {"io", "type", "obj", false},
    {"io", "write", "...", false},
    {"os", "clock", "", false},
    {"os", "date", "[format[,time]]", false},
    {"os", "difftime", "t2,t1", false},
    {"os", "execute", "[command]", false},
    {"os", "exit", "[code]", false},
    {"os", "getenv", "varname", false},
    {"os", "remove", "filename", false},
    {"os", "rename", "oldname,newname", false},
    {"os", "setlocale", "locale[,category]", false},
    {"os", "time", "[table]", false},
    {"os", "tmpname", "", false},
    {"debug", "debug", "", false},
    {"debug", "getfenv", "o", false},
    {"debug", "gethook", "[thread]", false},
    {"debug", "getinfo", "[thread,]function[,what]", false},
    {"debug", "getlocal", "[thread,]level,local", false},
    {"debug", "getmetatable", "object", false},
    {"debug", "getregistry", "", false},
    {"debug", "getupvalue", "func,up", false},
    {"debug", "setfenv", "object,table", false},
    {"debug", "sethook", "[thread,]hook,mask[,count]", false},
    {"debug", "setlocal", "[thread,]level,local,value", false},
    {"debug", "setmetatable", "object,table", false},
    {"debug", "setupvalue", "func,up,value", false},
    {"debug", "traceback", "[thread,][message][,level]", false},
    {"table", "concat", "table[,sep[,i[,j]]]", false},
    {"table", "insert", "table,[pos,]value", false},
    {"table", "maxn", "table", false},
    {"table", "remove", "table[,pos]", false},
    {"table", "sort", "table[,comp]", false},
    {"table", "foreach", "table,func", false},
    {"table", "foreachi", "table,func", false},
    {"table", "getn", "table", false},
    {"table", "maxn", "table", false},
    {"table", "setn", "table,n", false},
    {"FILE*", "setvbuf", "mode[,size]", true},
    {"FILE*", "lines", "", true},
    {"FILE*", "read", "...", true},
    {"FILE*", "flush", "", true},
    {"FILE*", "seek", "[whence][,offset]", true},
    {"FILE*", "write", "...", true},
    {"FILE*", "__tostring", "obj", true},
    {"FILE*", "__gc", "", true},
    {"_LOADLIB", "__gc", "", true},
};
// Adding or removing a row breaks the build until this number is changed with it.
static_assert(sizeof kStandardHelp / sizeof kStandardHelp[0] == 133);

// The help texts of the bit library's functions (the library's own natives).
const HelpRow kBitHelp[] = {
    {"bit", "tobit", "x", false},     {"bit", "bnot", "x", false},      {"bit", "bswap", "x", false},
    {"bit", "band", "x1 [,x2...]", false}, {"bit", "bor", "x1 [,x2...]", false}, {"bit", "bxor", "x1 [,x2...]", false},
    {"bit", "lshift", "x, n", false}, {"bit", "rshift", "x, n", false}, {"bit", "arshift", "x, n", false},
    {"bit", "rol", "x, n", false},    {"bit", "ror", "x, n", false},    {"bit", "tohex", "x [,n]", false},
};

void EnterRows(lua_State* L, const HelpRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const HelpRow& r = rows[i];
    // The loop body pops nothing itself and can leave early by continue; the stack is left to this
    // object's scope, one for each row.
    LuaStackKeep keep(L);
    if (r.Metatable) {
      luaL_getmetatable(L, r.Library);
    } else if (r.Library) {
      lua_getglobal(L, r.Library);
    } else {
      lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    // A missing library or metatable leaves nil here, and indexing nil would raise an error, so
    // the row is skipped.
    if (!lua_istable(L, -1)) continue;
    lua_getfield(L, -1, r.Name);
    // Lua functions have no C pointer to serve as a key and are passed over.
    if (lua_iscfunction(L, -1)) Help()[lua_tocfunction(L, -1)] = r.Text;
  }
}

// The tables being printed (cycles) and the objects whose __tostring is
// running (a metamethod that prints its own object).
std::vector<const void*> printing, converting;

struct Popper {
  std::vector<const void*>& List;
  // Removes the entry on any return path. Scopes nest, so the last entry is the one pushed by the
  // scope that is ending.
  ~Popper() { List.pop_back(); }
};

// Plain ranges are used instead of isalpha, so the locale has no influence on the output.
bool IdentStart(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_'; }

void Append(std::string& out, size_t limit, const std::string& text) {
  if (out.size() >= limit) return;
  // Adds as much of the text as still fits: with a limit of 10 and 8 characters present, "hello"
  // adds "he". Output built through here never exceeds the limit.
  out.append(text, 0, limit - out.size());
}

// The fallback for values without a better form: the type name, a colon and the pointer as the
// platform's %p writes it.
void Address(lua_State* L, int index, std::string& out, size_t limit) {
  char text[96];
  const void* p = lua_type(L, index) == LUA_TUSERDATA ? lua_touserdata(L, index) : lua_topointer(L, index);
  std::snprintf(text, sizeof text, "%s:%p", luaL_typename(L, index), p);
  Append(out, limit, text);
}

// Declared ahead because TableText and ValueText call each other.
void ValueText(lua_State* L, int index, std::string& out, size_t limit, bool quoteStrings);

// The index t must be absolute, because the loop pushes keys and values and a relative index would
// then point elsewhere.
void TableText(lua_State* L, int t, std::string& out, size_t limit) {
  const void* p = lua_topointer(L, t);
  for (size_t i = 0; i < printing.size(); ++i) {
    if (printing[i] != p) continue;
    // Counts how many levels up the repeated table lies. A table that contains itself prints
    // table:parent; one reached again from a table inside it prints table:parent^2. Tables already
    // finished are not in the list, so one that appears twice side by side is printed twice.
    size_t depth = printing.size() - i;
    char text[64];
    if (depth == 1) std::snprintf(text, sizeof text, "%s:parent", luaL_typename(L, t));
    else std::snprintf(text, sizeof text, "%s:parent^%zu", luaL_typename(L, t), depth);
    Append(out, limit, text);
    return;
  }
  printing.push_back(p);
  Popper pop{printing};
  Append(out, limit, "{");
  // While keys arrive as 1, 2, 3 and so on, only the values are printed, so {10, 20, x=5} keeps
  // that form. The first other key ends the run for good, and later numeric keys print in
  // brackets.
  bool first = true, inRun = true;
  double expect = 1;
  lua_pushnil(L);
  while (lua_next(L, t)) {
    if (out.size() >= limit) {
      // lua_next has left both key and value on the stack, and both must go when the loop is
      // abandoned.
      lua_pop(L, 2);
      break;
    }
    if (!first) Append(out, limit, ", ");
    first = false;
    if (inRun && lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) == expect) {
      expect += 1;
    } else {
      inRun = false;
      // The type is tested before lua_tolstring, since that call would turn a number key into a
      // string in place and confuse the next lua_next.
      if (lua_type(L, -2) == LUA_TSTRING) {
        size_t n = 0;
        const char* k = lua_tolstring(L, -2, &n);
        std::string key(k, n);
        // The first character alone decides: x1 prints as x1=, while 1x prints as ['1x']=.
        if (n > 0 && IdentStart(key[0])) Append(out, limit, key + "=");
        else Append(out, limit, "['" + key + "']=");
      } else {
        Append(out, limit, "[");
        ValueText(L, lua_gettop(L) - 1, out, limit, false);
        Append(out, limit, "]=");
      }
    }
    ValueText(L, lua_gettop(L), out, limit, true);
    // Drops the value and keeps the key, which lua_next needs to find the following pair.
    lua_pop(L, 1);
  }
  Append(out, limit, "}");
}

void ValueText(lua_State* L, int index, std::string& out, size_t limit, bool quoteStrings) {
  // Takes only absolute indices within the stack; for any other it adds nothing. LuaValueToText
  // converts relative indices beforehand.
  if (out.size() >= limit || index < 1 || index > lua_gettop(L)) return;
  // Nested tables use more stack at every level. If it can't grow, the value is printed as an
  // address instead of raising an error.
  if (!lua_checkstack(L, 8)) {
    Address(L, index, out, limit);
    return;
  }
  if (luaL_getmetafield(L, index, "__tostring")) {
    const void* p = lua_topointer(L, index);
    bool again = false;
    for (const void* q : converting)
      if (q == p) again = true;
    lua_pop(L, 1);
    // If this object's __tostring is already running, the metamethod is not called again and the
    // object is printed by its type. A __tostring that prints its own object therefore comes to an
    // end.
    if (!again) {
      converting.push_back(p);
      Popper pop{converting};
      if (luaL_callmeta(L, index, "__tostring")) {
        // The result goes through ValueText as well, so a metamethod may return something other
        // than a string. Inside a table, a string result is quoted like any string value.
        ValueText(L, lua_gettop(L), out, limit, quoteStrings);
        lua_pop(L, 1);
        return;
      }
    }
  }
  switch (lua_type(L, index)) {
    case LUA_TNIL: Append(out, limit, "nil"); return;
    case LUA_TBOOLEAN: Append(out, limit, lua_toboolean(L, index) ? "true" : "false"); return;
    case LUA_TNUMBER: {
      char text[64];
      // Twelve significant digits: 3.0 prints as 3 and 1/3 as 0.333333333333.
      std::snprintf(text, sizeof text, "%.12Lg", static_cast<long double>(lua_tonumber(L, index)));
      Append(out, limit, text);
      return;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      if (quoteStrings) Append(out, limit, "'");
      // Built with an explicit length, so zero bytes inside the string do not cut it short.
      Append(out, limit, std::string(s, n));
      if (quoteStrings) Append(out, limit, "'");
      return;
    }
    case LUA_TTABLE:
      // Above this stack height a table is shown by address, which bounds the recursion into
      // deeply nested tables.
      if (lua_gettop(L) <= 7996) {
        TableText(L, index, out, limit);
        return;
      }
      break;
    case LUA_TFUNCTION: {
      if (lua_iscfunction(L, index)) {
        // A native function with an empty help text prints as function(), and one with no entry
        // falls through to its address.
        if (const char* h = LuaHelpText(lua_tocfunction(L, index))) {
          Append(out, limit, std::string("function(") + h + ")");
          return;
        }
        break;
      }
      int count = 0;
      bool vararg = false;
      std::vector<std::string> names;
      if (!LuaFunctionParameters(L, index, count, vararg, &names)) break;
      std::string text = "function(";
      for (size_t i = 0; i < names.size(); ++i) text += (i ? "," : "") + names[i];
      // A function declared with a, b and ... prints as function(a,b,...). Without debug
      // information the names are absent, and only the dots can appear.
      if (vararg) text += names.empty() ? "..." : ",...";
      Append(out, limit, text + ")");
      return;
    }
    default: break;
  }
  Address(L, index, out, limit);
}

// ---- Reading a function's prototype from its dump ------------------------------------

struct DumpReader {
  // Held by reference, so the dump must outlive the reader.
  const std::string& d;
  size_t at = 0;
  // Starting values; LuaFunctionParameters replaces them with the sizes given in the dump's
  // header.
  size_t sizeT = 8, intSize = 4, instrSize = 4, numberSize = 8;
  // Cleared by the first read that fails and never set again, so one check at the end covers the
  // whole pass.
  bool ok = true;
  uint64_t Unsigned(size_t n) {
    if (d.size() - at < n || at > d.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    // Bytes are combined with the lowest first: 34 12 gives 0x1234.
    for (size_t i = 0; i < n; ++i) v |= uint64_t{static_cast<uint8_t>(d[at + i])} << (8 * i);
    at += n;
    return v;
  }
  void Skip(uint64_t n) {
    if (d.size() - at < n) {
      ok = false;
      // Moving to the end makes later reads of one or more bytes fail too, instead of taking
      // unrelated bytes for fields.
      at = d.size();
    } else {
      at += n;
    }
  }
  std::string String() {
    // The stored length includes the closing NUL, and 0 means no string at all. For abc the length
    // is 4: three characters are returned and the position moves by four.
    uint64_t n = Unsigned(sizeT);
    if (!ok || d.size() - at < n) {
      ok = false;
      return {};
    }
    std::string s = n ? d.substr(at, n - 1) : std::string();
    at += n;
    return s;
  }
  // One function; only the outermost one's parameters are kept.
  void Function(bool outer, int& params, bool& vararg, std::vector<std::string>* names, int depth) {
    // Limits the recursion through nested functions; going deeper makes the whole reading fail.
    if (depth > 200) {
      ok = false;
      return;
    }
    // The dump has no field names or offsets, so every field must be read in its exact order, even
    // where the value is dropped.
    String();                       // source
    Unsigned(intSize);              // line defined
    Unsigned(intSize);              // last line defined
    Unsigned(1);                    // upvalues
    int np = static_cast<int>(Unsigned(1));
    int va = static_cast<int>(Unsigned(1));
    Unsigned(1);                    // stack size
    Skip(Unsigned(intSize) * instrSize);
    uint64_t constants = Unsigned(intSize);
    // Testing ok in the loop stops a false count from a damaged dump at the first read that fails.
    // A nil constant consists of its type byte alone.
    for (uint64_t i = 0; i < constants && ok; ++i) {
      int t = static_cast<int>(Unsigned(1));
      if (t == LUA_TBOOLEAN) Unsigned(1);
      else if (t == LUA_TNUMBER) Skip(numberSize);
      else if (t == LUA_TSTRING) String();
    }
    uint64_t protos = Unsigned(intSize);
    for (uint64_t i = 0; i < protos && ok; ++i) {
      int p2 = 0;
      bool v2 = false;
      // The nested function's results are thrown away, but it has to be read through because the
      // outer one's local names come after it.
      Function(false, p2, v2, nullptr, depth + 1);
    }
    Skip(Unsigned(intSize) * intSize);  // line info
    uint64_t locals = Unsigned(intSize);
    for (uint64_t i = 0; i < locals && ok; ++i) {
      std::string name = String();
      Unsigned(intSize);
      Unsigned(intSize);
      // Lua lists parameters first among a function's locals, so the first np names are the
      // parameters. For a function defined with a colon, self is the first of them.
      if (outer && names && static_cast<int>(i) < np) names->push_back(name);
    }
    uint64_t upvalues = Unsigned(intSize);
    for (uint64_t i = 0; i < upvalues && ok; ++i) String();
    if (outer) {
      params = np;
      // The byte is a set of flags, and the bit of value 2 marks a function declared with dots.
      vararg = (va & 2) != 0;
    }
  }
};

// lua_dump calls this repeatedly with successive pieces; returning 0 tells it to go on.
int DumpWriter(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 0;
}

// ---- Global functions -----------------------------------------------------------------

int Print(lua_State* L);

// Unlike the stock function it takes several arguments and joins them with spaces: tostring(1, 2)
// gives "1 2". The line ending that LuaFormatArgs adds is cut off again.
int ToString(lua_State* L) {
  std::string s = LuaFormatArgs(0, L);
  if (s.size() >= 2) s.resize(s.size() - 2);
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

int AddressOf(lua_State* L) {
  // The last argument is the one examined. Numbers, strings, booleans and nil give 0.
  int n = lua_gettop(L);
  const void* p = nullptr;
  switch (lua_type(L, n)) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD: p = lua_topointer(L, n); break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: p = lua_touserdata(L, n); break;
    default: break;
  }
  // A double holds integers exactly up to 2^53.
  lua_pushnumber(L, static_cast<double>(reinterpret_cast<uintptr_t>(p)));
  return 1;
}

// Makes a shallow copy: nested tables are shared with the original, and so is the metatable. Nil
// gives nil, but a missing argument raises an error.
int CopyTable(lua_State* L) {
  if (lua_isnil(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  // Extra arguments are dropped so that the new table is certain to be at index 2.
  lua_settop(L, 1);
  lua_createtable(L, static_cast<int>(lua_objlen(L, 1)), 0);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    // The key is duplicated because lua_rawset consumes one copy along with the value, and
    // lua_next needs the other to continue.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, 2);
  }
  if (lua_getmetatable(L, 1)) lua_setmetatable(L, 2);
  return 1;
}

int32_t ToBit(lua_State* L, int i) {
  // The bit library's reading of a number as 32 bits.
  union {
    double d;
    uint64_t b;
  } u;
  // The constant is 2^52 + 2^51. Adding it moves the integer part into the low bits of the double,
  // where the low word is its 32-bit two's complement form: -1 reads as 0xFFFFFFFF. Fractions are
  // rounded to nearest, not cut off.
  u.d = luaL_checknumber(L, i) + 6755399441055744.0;
  return static_cast<int32_t>(static_cast<uint32_t>(u.b));
}

int Shift(lua_State* L) {
  uint32_t num = static_cast<uint32_t>(ToBit(L, 1));
  int32_t shift = ToBit(L, 2);
  // Positive shifts go right and fill with zeros, negative ones go left: SHIFT(256, 4) and
  // SHIFT(1, -4) both give 16. The amount is taken modulo 32, and negating in 64 bits avoids
  // overflow for the lowest int.
  uint32_t r = shift >= 0 ? num >> (shift & 31) : num << ((-static_cast<int64_t>(shift)) & 31);
  lua_pushnumber(L, static_cast<int32_t>(r));
  return 1;
}

int Bit(lua_State* L) {
  uint32_t r = 0;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    if (!lua_isnumber(L, i)) continue;
    double d = lua_tonumber(L, i);
    // The range is tested before the cast. BIT(0, 4) gives 17, while fractions and numbers outside
    // 0 to 31 add nothing; BIT(31) comes out negative because the result is signed.
    if (d >= 0 && d <= 31 && d == static_cast<int>(d)) r |= 1u << static_cast<int>(d);
  }
  lua_pushnumber(L, static_cast<int32_t>(r));
  return 1;
}

}  // namespace

// Null means no entry; an empty text is a valid entry for a function without arguments.
const char* LuaHelpText(lua_CFunction f) {
  auto it = Help().find(f);
  return it == Help().end() ? nullptr : it->second;
}
// Counts distinct C functions, so several names for one function count once.
size_t LuaHelpCount() { return Help().size(); }

void LuaSetHelp(lua_CFunction f, const char* text) { Help()[f] = text; }

bool LuaFunctionParameters(lua_State* L, int index, int& count, bool& vararg, std::vector<std::string>* names) {
  // Made absolute before anything is pushed; pseudo-indices such as upvalues and the registry are
  // left alone.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  if (!lua_isfunction(L, index) || lua_iscfunction(L, index)) return false;
  std::string dump;
  lua_pushvalue(L, index);
  int r = lua_dump(L, DumpWriter, &dump);
  lua_pop(L, 1);
  // The header takes the first 12 bytes, and the sizes are read from it below.
  if (r != 0 || dump.size() < 12) return false;
  DumpReader d{dump};
  d.intSize = static_cast<uint8_t>(dump[7]);
  d.sizeT = static_cast<uint8_t>(dump[8]);
  d.instrSize = static_cast<uint8_t>(dump[9]);
  d.numberSize = static_cast<uint8_t>(dump[10]);
  d.at = 12;
  count = 0;
  vararg = false;
  d.Function(true, count, vararg, names, 0);
  // The outputs are to be relied on only when this is true; names may be partly filled after a
  // failed read.
  return d.ok;
}

void LuaValueToText(lua_State* L, int index, std::string& out, size_t limit) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  // A string at the top level prints bare; quotes are used for strings inside tables.
  ValueText(L, index, out, limit, false);
}

std::string LuaFormatArgs(int first, lua_State* L) {
  constexpr size_t kBuffer = 65535;  // the shared buffer's room, its last byte the NUL
  std::string out;
  // A positive first selects that single argument; zero selects all of them.
  int from = first > 0 ? first : 1, to = first > 0 ? first : lua_gettop(L);
  for (int i = from; i <= to; ++i) {
    if (i > from) Append(out, kBuffer, " ");
    LuaValueToText(L, i, out, kBuffer);
  }
  // Text that leaves fewer than three bytes is cut to 65529 and marked with dots. With the line
  // ending, the result is at most 65534 bytes.
  if (kBuffer - out.size() < 3) {
    out.resize(kBuffer - 6);
    out += "...";
  }
  out += "\r\n";
  return out;
}

std::string LuaFormatPrint(int first, lua_State* L) {
  lua_getglobal(L, "tostring");
  // If a script has put its own function in the global tostring, print must use it, as the stock
  // print does. Otherwise the direct route through LuaFormatArgs is taken.
  bool own = lua_tocfunction(L, -1) == ToString;
  if (own) {
    lua_pop(L, 1);
    return LuaFormatArgs(first, L);
  }
  // The function lies just above the arguments, so they occupy 1 to f - 1.
  const int f = lua_gettop(L);
  std::string out;
  int from = first > 0 ? first : 1, to = first > 0 ? first : f - 1;
  for (int i = from; i <= to; ++i) {
    lua_pushvalue(L, f);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    std::string piece;
    if (lua_type(L, -1) == LUA_TNUMBER) {
      char text[64];
      std::snprintf(text, sizeof text, "%.14g", lua_tonumber(L, -1));
      piece = text;
    } else if (lua_type(L, -1) == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      piece.assign(s, n);
    } else {
      luaL_error(L, "'tostring' must return a string to 'print'");
    }
    lua_pop(L, 1);
    if (i > from) out += ' ';
    out += piece;
  }
  lua_pop(L, 1);
  // Leaves room for the line ending, so the result is at most 65535 bytes.
  if (out.size() > 65533) out.resize(65533);
  return out + "\r\n";
}

namespace {
int Print(lua_State* L) {
  std::string text = LuaFormatPrint(0, L);
  int id = 0;
  LuaScriptContext* c = LuaContextOf(L, &id);
  // Without a script context, or without a Print callback in it, the text goes to standard output.
  if (c && c->Print) c->Print(id, text);
  else std::fwrite(text.data(), 1, text.size(), stdout);
  if (c) c->BusyCounter += 100;
  return 0;
}
}  // namespace

// Print is local to this unit, so this is how other code gets its address.
lua_CFunction LuaPrintFunction() { return Print; }

void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg) {
  // Adds to an existing table of that name, or creates one, and leaves it on the stack for the
  // caller to pop.
  luaL_register(L, name, reg);
  // Names of one native function hold one function value.
  for (const luaL_Reg* r = reg; r->name; ++r) {
    // luaL_register makes a new function value for each row, so tile.new and tile.create would
    // compare unequal. A later name is therefore overwritten with the value of the first row that
    // has the same C function.
    for (const luaL_Reg* q = reg; q != r; ++q) {
      if (q->func != r->func) continue;
      lua_getfield(L, -1, q->name);
      lua_setfield(L, -2, r->name);
      break;
    }
  }
}

void LuaRegisterLibraries(lua_State* L) {
  // Must run before the globals below are set, since it installs the stock print and tostring that
  // they replace.
  luaL_openlibs(L);
  LuaOpenHookFunctions(L);
  // The program's tables; the rest of the script API lands beside these.
  LuaOpenEmuLibrary(L);
  LuaOpenMemoryLibrary(L);
  static const char* const kOthers[] = {"gui", "savestate", "joypad", "input", "movie", "sound", "vdp", "tile"};
  for (const char* name : kOthers) {
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
      lua_newtable(L);
      lua_setglobal(L, name);
    }
    lua_pop(L, 1);
  }
  lua_getglobal(L, "palette");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "palette");
  }
  // One table is on top here on both paths. Both names refer to it, so functions registered later
  // under palette appear in pal too.
  lua_setglobal(L, "pal");
  LuaOpenGuiLibrary(L);
  LuaOpenChipLibraries(L);
  LuaOpenInputLibraries(L);
  LuaOpenStateLibraries(L);
  // LuaBitOp registers "bit" and runs its self-test.
  lua_pushcfunction(L, luaopen_bit);
  lua_call(L, 0, 0);
  // Clears whatever the library openers have left on the stack.
  lua_settop(L, 0);

  static const luaL_Reg kGlobals[] = {{"print", Print},         {"tostring", ToString}, {"addressof", AddressOf},
                                      {"copytable", CopyTable}, {"SHIFT", Shift},       {"BIT", Bit}};
  for (const luaL_Reg& g : kGlobals) {
    lua_pushcfunction(L, g.func);
    lua_setglobal(L, g.name);
  }
  lua_getglobal(L, "emu");
  lua_getglobal(L, "print");
  // emu.print holds the same function value as the global, so the two compare equal.
  lua_setfield(L, -2, "print");
  lua_pop(L, 1);
  // Needs the bit library opened above; the globals share its function values.
  static const char* const kBitAliases[3][2] = {{"AND", "band"}, {"OR", "bor"}, {"XOR", "bxor"}};
  lua_getglobal(L, "bit");
  for (auto& a : kBitAliases) {
    lua_getfield(L, -1, a[1]);
    lua_setglobal(L, a[0]);
  }
  lua_pop(L, 1);

  if (!standardHelpDone) {
    standardHelpDone = true;
    Help()[Print] = "...";
    Help()[ToString] = "...";
    Help()[AddressOf] = "table_or_function";
    Help()[CopyTable] = "origtable";
    Help()[Shift] = "num,shift";
    Help()[Bit] = "whichbit";
    // The rows are looked up in this state, so the libraries have to be open by now.
    EnterRows(L, kStandardHelp, sizeof kStandardHelp / sizeof kStandardHelp[0]);
    EnterRows(L, kBitHelp, sizeof kBitHelp / sizeof kBitHelp[0]);
    LuaStackKeep keep(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "loaders");
      if (lua_istable(L, -1)) {
        for (int i = 1;; ++i) {
          lua_rawgeti(L, -1, i);
          if (lua_isnil(L, -1)) break;
          // The entries of package.loaders have no names to look up, so they are found by walking
          // the list to its first nil.
          if (lua_iscfunction(L, -1)) Help()[lua_tocfunction(L, -1)] = "name";
          lua_pop(L, 1);
        }
      }
    }
  }
  lua_settop(L, 0);
  // Every memory hook name starts with a fresh empty table in the registry, replacing any value
  // stored there under that name.
  for (const char* name : kLuaMemHookNames) {
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }
}
