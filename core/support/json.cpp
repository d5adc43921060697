// Iterative JSON writer with JavaScript's number and escaping rules.
#include "support/json.h"

#include <double-conversion/double-conversion.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "support/js_number.h"

namespace varkel {

namespace {

void appendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void appendScalar(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::string:
      appendQuoted(out, v.get_ref<const std::string&>());
      break;
    case Json::value_t::number_integer:
      appendJsNumber(out, static_cast<double>(v.get<int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      appendJsNumber(out, static_cast<double>(v.get<uint64_t>()));
      break;
    case Json::value_t::number_float: {
      double d = v.get<double>();
      if (std::isfinite(d)) {
        appendJsNumber(out, d);
      } else {
        out += "null";
      }
      break;
    }
    default:
      out += "null";
      break;  // binary and discarded values have no JSON text
  }
}

struct Frame {
  const Json* container;
  Json::const_iterator next;
  bool first = true;
};

}  // namespace

std::string jsonQuote(std::string_view text) {
  std::string out;
  appendQuoted(out, text);
  return out;
}

std::string jsonStringify(const Json& value, int indent) {
  std::string out;
  std::vector<Frame> stack;
  auto newline = [&](size_t depth) {
    if (indent <= 0) return;
    out += '\n';
    out.append(depth * static_cast<size_t>(indent), ' ');
  };
  // Writes a value; containers with members are opened and pushed instead of recursed into.
  auto open = [&](const Json& v) {
    if (v.is_object() || v.is_array()) {
      if (v.empty()) {
        out += v.is_object() ? "{}" : "[]";
        return;
      }
      out += v.is_object() ? '{' : '[';
      stack.push_back({&v, v.cbegin()});
    } else {
      appendScalar(out, v);
    }
  };
  open(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Json& container = *top.container;
    if (top.next == container.cend()) {
      bool isObject = container.is_object();
      stack.pop_back();
      newline(stack.size());
      out += isObject ? '}' : ']';
      continue;
    }
    if (!top.first) out += ',';
    top.first = false;
    newline(stack.size());
    auto it = top.next++;
    if (container.is_object()) {
      appendQuoted(out, it.key());
      out += indent > 0 ? ": " : ":";
    }
    open(*it);  // may reallocate the stack: `top` is not used after this
  }
  return out;
}

namespace {

// Calls `visit` with each character outside strings until it returns false; false then.
template <class Visit>
bool forEachOutsideStrings(std::string_view text, Visit visit) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (!visit(c)) {
      return false;
    }
  }
  return true;
}

// Bracket depth outside strings; a cheap pass that spares the parser hostile nesting.
bool nestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  return forEachOutsideStrings(text, [&](char c) {
    if (c == '[' || c == '{') return ++depth <= maxDepth;
    if (c == ']' || c == '}') --depth;
    return true;
  });
}

}  // namespace

size_t jsonValueCount(std::string_view text, size_t limit) {
  size_t count = 0;
  forEachOutsideStrings(text, [&](char c) {
    if (c == '[' || c == '{' || c == ',') ++count;
    return count <= limit;
  });
  return count;
}

namespace {

// Builds the value as JSON.parse does (a repeated key keeps its first place and takes the last
// value) without the ordered map's linear key search, which made large objects quadratic.
class Builder : public nlohmann::json_sax<Json> {
 public:
  Json result;

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    stack_[depth_ - 1].key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Open {
    Json value;  // an array, or an object filled from `members` when it closes
    std::string key;
    // Members gathered in a plain vector: the ordered map's const keys would make every
    // reallocation deep-copy the values already read.
    std::vector<std::pair<std::string, Json>> members;
    std::unordered_map<std::string, size_t> index;
  };
  // The open containers, outermost first; levels below `depth_` are kept when they close so that
  // the next sibling reuses their buffers.
  std::vector<Open> stack_;
  size_t depth_ = 0;

  bool open(Json container) {
    if (depth_ == stack_.size()) stack_.emplace_back();
    Open& level = stack_[depth_++];
    level.value = std::move(container);
    level.members.clear();
    level.index.clear();
    return true;
  }
  bool close() {
    Open& top = stack_[depth_ - 1];
    Json done = std::move(top.value);
    if (done.is_object()) {
      auto& object = done.get_ref<Json::object_t&>();
      object.reserve(top.members.size());
      for (auto& [k, v] : top.members) object.emplace_back(std::move(k), std::move(v));
    }
    --depth_;
    return put(std::move(done));
  }
  bool put(Json v) {
    if (depth_ == 0) {
      result = std::move(v);
      return true;
    }
    Open& top = stack_[depth_ - 1];
    if (top.value.is_array()) {
      top.value.get_ref<Json::array_t&>().push_back(std::move(v));
      return true;
    }
    // A repeated key keeps its first place and takes the last value. Small objects are searched
    // in order; an index of the keys is kept only once an object grows past a few members.
    std::vector<std::pair<std::string, Json>>& members = top.members;
    if (members.size() < kIndexFrom) {
      for (auto& member : members) {
        if (member.first == top.key) {
          member.second = std::move(v);
          return true;
        }
      }
    } else {
      if (top.index.empty()) {
        for (size_t i = 0; i < members.size(); ++i) top.index.emplace(members[i].first, i);
      }
      auto [it, inserted] = top.index.emplace(top.key, members.size());
      if (!inserted) {
        members[it->second].second = std::move(v);
        return true;
      }
    }
    members.emplace_back(std::move(top.key), std::move(v));
    return true;
  }
  static constexpr size_t kIndexFrom = 16;
};

// A reader of JSON text (RFC 8259, a leading byte order mark skipped, strings checked as UTF-8)
// that hands values to the builder. Numbers are read here: the C library's strtod is slow where
// long doubles are emulated, as in the page's WebAssembly module.
class Reader {
 public:
  Reader(std::string_view text, Builder& out)
      : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool run() {
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
        static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF) {
      p_ += 3;
    }
    if (!value()) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  const char* p_;
  const char* end_;
  Builder& out_;
  std::string text_;

  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // Values nest no deeper than the bracket pass allowed, so recursion is bounded.
  bool value() {
    skipSpace();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string() && out_.string(text_);
      case 't':
        return literal("true") && out_.boolean(true);
      case 'f':
        return literal("false") && out_.boolean(false);
      case 'n':
        return literal("null") && out_.null();
      default:
        return number();
    }
  }

  bool object() {
    ++p_;
    out_.start_object(0);
    skipSpace();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return out_.end_object();
    }
    while (true) {
      skipSpace();
      if (p_ == end_ || *p_ != '"' || !string()) return false;
      out_.key(text_);
      skipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      if (!value()) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return out_.end_object();
    }
  }

  bool array() {
    ++p_;
    out_.start_array(0);
    skipSpace();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return out_.end_array();
    }
    while (true) {
      if (!value()) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return out_.end_array();
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hexDigit(p_[i]);
      if (d < 0) return false;
      code = code * 16 + static_cast<unsigned>(d);
    }
    p_ += 4;
    return true;
  }

  void appendUtf8(unsigned code) {
    if (code < 0x80) {
      text_ += static_cast<char>(code);
    } else if (code < 0x800) {
      text_ += static_cast<char>(0xC0 | (code >> 6));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text_ += static_cast<char>(0xE0 | (code >> 12));
      text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (code >> 18));
      text_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates).
  bool multiByte() {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(p_[i]); };
    const auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
      return p_ + i < end_ && byte(i) >= lo && byte(i) <= hi;
    };
    const unsigned lead = byte(0);
    size_t n = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      n = cont(1) ? 2 : 0;
    } else if (lead == 0xE0) {
      n = cont(1, 0xA0) && cont(2) ? 3 : 0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
      n = cont(1) && cont(2) ? 3 : 0;
    } else if (lead == 0xED) {
      n = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    } else if (lead == 0xF0) {
      n = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      n = cont(1) && cont(2) && cont(3) ? 4 : 0;
    } else if (lead == 0xF4) {
      n = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    }
    if (n == 0) return false;
    text_.append(p_, n);
    p_ += n;
    return true;
  }

  // The string at p_ (its opening quote) into text_.
  bool string() {
    ++p_;
    text_.clear();
    while (true) {
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80) {
        ++p_;
      }
      text_.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!multiByte()) return false;
        continue;
      }
      // A backslash.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text_ += e;
          break;
        case 'b':
          text_ += '\b';
          break;
        case 'f':
          text_ += '\f';
          break;
        case 'n':
          text_ += '\n';
          break;
        case 'r':
          text_ += '\r';
          break;
        case 't':
          text_ += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(code);
          break;
        }
        default:
          return false;
      }
    }
  }

  bool number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      return false;
    }
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (integer) {
      // Whole numbers keep their integer kind while they fit, as the JSON library reads them.
      uint64_t magnitude = 0;
      bool fits = true;
      for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
        const auto digit = static_cast<uint64_t>(*d - '0');
        if (magnitude > (UINT64_MAX - digit) / 10) {
          fits = false;
          break;
        }
        magnitude = magnitude * 10 + digit;
      }
      if (fits && !negative) return out_.number_unsigned(magnitude);
      if (fits && magnitude <= static_cast<uint64_t>(INT64_MAX) + 1) {
        return out_.number_integer(magnitude == static_cast<uint64_t>(INT64_MAX) + 1
                                       ? INT64_MIN
                                       : -static_cast<int64_t>(magnitude));
      }
    }
    static const double_conversion::StringToDoubleConverter converter(
        double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0, 0.0, nullptr, nullptr);
    int processed = 0;
    const double value = converter.StringToDouble(start, static_cast<int>(p_ - start), &processed);
    // A number beyond the largest double is refused, as the JSON library refuses it.
    if (processed != p_ - start || !std::isfinite(value)) return false;
    std::string unused;
    return out_.number_float(value, unused);
  }
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (!nestingWithin(text, kMaxJsonDepth)) return std::nullopt;
  // Lengths past what the number reader counts in are not JSON this program reads.
  if (text.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  Builder builder;
  Reader reader(text, builder);
  if (!reader.run()) return std::nullopt;
  return std::move(builder.result);
}

}  // namespace varkel
