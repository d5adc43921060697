// Iterative JSON writer with JavaScript's number and escaping rules.
#include "support/json.h"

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
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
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
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::string: appendQuoted(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::number_integer:
      out += jsNumber(static_cast<double>(v.get<int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      out += jsNumber(static_cast<double>(v.get<uint64_t>()));
      break;
    case Json::value_t::number_float: {
      double d = v.get<double>();
      out += std::isfinite(d) ? jsNumber(d) : "null";
      break;
    }
    default: out += "null"; break;  // binary and discarded values have no JSON text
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

std::optional<Json> parseJson(std::string_view text) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace varkel
