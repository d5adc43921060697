// Iterative JSON writer with JavaScript's number and escaping rules.
#include "support/json.h"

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

// Bracket depth outside strings; a cheap pass that spares the parser hostile nesting.
bool nestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

size_t jsonValueCount(std::string_view text, size_t limit) {
  size_t count = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size() && count <= limit; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{' || c == ',') {
      ++count;
    }
  }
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
    stack_.back().key = std::move(k);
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
  std::vector<Open> stack_;

  bool open(Json container) {
    stack_.push_back({std::move(container), {}, {}, {}});
    return true;
  }
  bool close() {
    Open& top = stack_.back();
    Json done = std::move(top.value);
    if (done.is_object()) {
      auto& object = done.get_ref<Json::object_t&>();
      object.reserve(top.members.size());
      for (auto& [k, v] : top.members) object.emplace_back(std::move(k), std::move(v));
    }
    stack_.pop_back();
    return put(std::move(done));
  }
  bool put(Json v) {
    if (stack_.empty()) {
      result = std::move(v);
      return true;
    }
    Open& top = stack_.back();
    if (top.value.is_array()) {
      top.value.get_ref<Json::array_t&>().push_back(std::move(v));
      return true;
    }
    auto [it, inserted] = top.index.emplace(top.key, top.members.size());
    if (inserted) {
      top.members.emplace_back(std::move(top.key), std::move(v));
    } else {
      top.members[it->second].second = std::move(v);
    }
    return true;
  }
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (!nestingWithin(text, kMaxJsonDepth)) return std::nullopt;
  Builder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return std::move(builder.result);
}

}  // namespace varkel
