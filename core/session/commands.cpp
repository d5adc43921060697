// The table of named edits: tree, names, materials, fit, joints, holes, bundles and pattern
// modules.
#include "session/commands.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "evaluate/evaluation.h"
#include "evaluate/pattern_modules.h"
#include "kernel/geometry_json.h"
#include "model/bundle.h"
#include "model/document_edits.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "session/joint_commands.h"
#include "session/lid_fit.h"
#include "session/mate_commands.h"
#include "support/errors.h"

namespace varkel {

namespace {

// Only a missing key throws here. A null that was sent is returned like any other value, so the
// caller still has to check the type.
const Json& arg(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) throw DocumentError(std::string("falta el dato ") + key);
  return *v;
}

std::string stringArg(const Json& args, const char* key) {
  const Json& v = arg(args, key);
  if (!v.is_string())
    throw DocumentError(std::string("el dato ") + key + " tiene que ser un texto");
  return v.get<std::string>();
}

// Missing and null both read as nothing, which lets callers add their default with value_or. A
// value of another type throws, so a text such as "5" is refused instead of being replaced by that
// default.
std::optional<double> optionalNumber(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number())
    throw DocumentError(std::string("el dato ") + key + " tiene que ser un número");
  return v->get<double>();
}

// A figure index of a sketch: 0 the main sketch, k the k-th operation's.
int figureArg(const Json& args) {
  std::optional<double> f = optionalNumber(args, "figure");
  // Rounds down, so 2.7 means figure 2. Anything missing, below 1 or above 1e9 means the main
  // sketch, and the upper bound also keeps the cast within the range of int.
  return f && *f >= 1 && *f <= 1e9 ? static_cast<int>(std::floor(*f)) : 0;
}

// A null pointer means that no material was given, whether the key was missing or null, and it is
// passed on to the material setters in that form. A material that is given must be an object with
// a text id, or the command fails before any edit.
const Json* optionalMaterial(const Json& args) {
  const Json* m = member(args, "material");
  if (!m || m->is_null()) return nullptr;
  if (!m->is_object() || !member(*m, "id") || !(*m)["id"].is_string()) {
    throw DocumentError("el material tiene que tener un id");
  }
  return m;
}

// Merges one level deep: each key of the patch replaces the whole value under that key and the
// other keys stay. Patching {"a": {"x": 1}} with {"a": {"y": 2}} leaves {"a": {"y": 2}}. A null in
// the patch is stored as null and does not remove the key. A field that is missing or not an
// object starts out empty.
Document mergeInto(const Document& doc, const char* field, const Json& patch) {
  if (!patch.is_object())
    throw DocumentError(std::string("el cambio de ") + field + " no es un objeto");
  const Json* current = doc->field(field);
  Json merged = current && current->is_object() ? *current : Json::object();
  for (auto it = patch.begin(); it != patch.end(); ++it) merged[it.key()] = *it;
  return doc->withField(field, std::move(merged));
}

// Sets the given fields on one hole; the same document when nothing changes. The hole editor
// rewrites a single hole per movement, so a drag is a run of these under one key.
Document updateHole(const Document& doc, const std::string& id, const Json& fields) {
  if (!fields.is_object()) throw DocumentError("el cambio del agujero no es un objeto");
  const Json* list = doc->field("holes");
  if (!list || !list->is_array()) return doc;
  // The edits go to a copy of the list, and the document passed in keeps its own.
  Json holes = *list;
  bool changed = false;
  for (Json& hole : holes) {
    const Json* hid = member(hole, "id");
    // The loop goes on after a match, so holes that share an id all receive the fields. An id that
    // matches nothing leaves changed false, and the same document goes back without an error.
    if (!hid || *hid != id) continue;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // An id among the fields is passed over silently, so this edit cannot rename a hole.
      if (it.key() == "id") continue;
      // Asking contains first matters for nulls: indexing a missing key would create it as null,
      // and a null sent for it would then look like no change and be lost.
      if (!hole.contains(it.key()) || hole[it.key()] != *it) {
        hole[it.key()] = *it;
        changed = true;
      }
    }
  }
  return changed ? doc->withField("holes", std::move(holes)) : doc;
}

// Node fields the page may set directly; ids, kinds and children change only through tree edits.
const std::set<std::string, std::less<>> kNodeFields = {
    "name", "visible",  "placement", "source",       "motion",
    "role", "voidMode", "voidSkip",  "facesSwapped", "guideId"};
// The fields setDocumentField may replace or remove as a whole. The name, the material and the fit
// are left out because rename, setMaterial and setFit edit them.
const std::set<std::string, std::less<>> kDocumentFields = {
    "autoSlots",       "autoFinger",    "edgeTabSupports", "numbering", "nestingOptions",
    "tabFingerCounts", "assemblyGuide", "holes",           "lugs",      "joints"};

// Applies the fields in set first and then those in unset, so a field named in both ends up
// removed. Every key is checked against kNodeFields as it is reached. A bad key throws from inside
// the callback, so no new document is returned and the fields already applied to the working node
// are dropped with it.
CommandOutcome updateNodeFields(const Document& doc, const Json& args) {
  std::string id = stringArg(args, "id");
  const Json* set = member(args, "set");
  const Json* unset = member(args, "unset");
  Document out = updateNode(doc, id, [&](const NodePtr& node) {
    NodePtr n = node;
    if (set && set->is_object()) {
      for (auto it = set->begin(); it != set->end(); ++it) {
        if (!kNodeFields.count(it.key())) {
          throw DocumentError("el campo " + it.key() + " no se cambia así");
        }
        if (it.key() == "placement") {
          std::optional<Frame> frame = frameFromJsonLenient(*it);
          // The value must be readable as a frame and its axes must be of unit length and
          // perpendicular to within 1e-6. A placement that scales or skews the part is therefore
          // refused before it is stored.
          if (!frame || !isOrthonormalFrame(*frame, 1e-6)) {
            throw DocumentError("la posicion pedida es imposible");
          }
        }
        n = n->with(it.key(), *it);
      }
    }
    if (unset && unset->is_array()) {
      for (const Json& key : *unset) {
        // The type is tested first because get would throw its own error on a key that is not a
        // text. The name may be set but not removed.
        if (!key.is_string() || !kNodeFields.count(key.get<std::string>()) || key == "name") {
          throw DocumentError("ese campo no se puede quitar");
        }
        n = n->without(key.get<std::string>());
      }
    }
    return n;
  });
  return {out, nullptr};
}

// Builds the node completely, with its placement checked, before it is hung under the parent. The
// result carries the new node's id, which the caller cannot know beforehand.
CommandOutcome addNodeCommand(const Document& doc, const Json& args) {
  std::string parent = stringArg(args, "parentId");
  std::string kind = stringArg(args, "kind");
  std::string name = stringArg(args, "name");
  Frame placement = IDENTITY_FRAME;
  if (const Json* p = member(args, "placement")) {
    std::optional<Frame> frame = frameFromJsonLenient(*p);
    if (!frame || !isOrthonormalFrame(*frame, 1e-6)) {
      throw DocumentError("la posicion pedida es imposible");
    }
    placement = *frame;
  }
  NodePtr node;
  if (kind == "group") {
    node = makeGroupNode(name, placement);
  } else if (kind == "shape") {
    // The table lists source as optional because a group has none, so the demand for it is made
    // here, where the kind is known to be a shape.
    const Json& source = arg(args, "source");
    if (!source.is_object()) throw DocumentError("la pieza necesita decir como se hace");
    node = makeShapeNode(name, source, placement);
  } else {
    throw DocumentError("un nodo es un grupo o una pieza, no " + kind);
  }
  return {addChild(doc, parent, node), Json{{"id", node->id()}}};
}

// The time a new crossing joint is named after: the page's clock when it sends one.
double nowArg(const Json& args) {
  if (std::optional<double> now = optionalNumber(args, "now")) return *now;
  // Whole milliseconds since the Unix epoch, a count that a double holds exactly up to 2^53.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
}

CommandOutcome fromJointEdit(JointEdit edit) {
  return {std::move(edit.doc), Json{{"message", std::move(edit.message)}}};
}

// A refused move hands back the same document, so the history does not change.
CommandOutcome fromMateEdit(MateEdit edit) {
  return {std::move(edit.doc), Json{{"ok", edit.ok}, {"message", std::move(edit.message)}}};
}

// Keeps "not given" apart from false, so each caller can choose its own default. Numbers such as 0
// and 1 are not taken as flags and throw.
std::optional<bool> optionalFlag(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_boolean())
    throw DocumentError(std::string("el dato ") + key + " tiene que ser sí o no");
  return v->get<bool>();
}

// The nodes the page hides: their parts take no part in a move.
HiddenSet hiddenArg(const Json& args) {
  HiddenSet hidden;
  const Json* v = member(args, "hidden");
  if (!v || v->is_null()) return hidden;
  if (!v->is_array()) throw DocumentError("el dato hidden tiene que ser una lista de textos");
  for (const Json& id : *v) {
    // One entry that is not a text fails the whole command. Skipping it would let the parts of a
    // node meant to be hidden take part in the move.
    if (!id.is_string()) throw DocumentError("el dato hidden tiene que ser una lista de textos");
    hidden.insert(id.get<std::string>());
  }
  return hidden;
}

// Reads all its options before the parts are placed, so a badly typed argument fails before that
// work starts. Options left out keep the defaults given here, and the radius keeps the one
// SnapOptions comes with.
CommandOutcome snapCommand(const Document& doc, const Json& args) {
  std::string id = stringArg(args, "id");
  SnapOptions options;
  // A null against counts as not given and leaves options.against as it was. Anything else has to
  // be a text.
  if (const Json* against = member(args, "against"); against && !against->is_null()) {
    options.against = stringArg(args, "against");
  }
  options.radius = optionalNumber(args, "radius").value_or(options.radius);
  options.dihedral = optionalNumber(args, "dihedral");
  options.strictTie = optionalFlag(args, "strictTie").value_or(false);
  options.fromAnywhere = optionalFlag(args, "fromAnywhere").value_or(false);
  // The only flag here that is on when left out: a caller who does not want the joint has to send
  // false.
  options.makeJoint = optionalFlag(args, "makeJoint").value_or(true);
  HiddenSet hidden = hiddenArg(args);
  return fromMateEdit(snapToEdge(doc, placedRawParts(doc, &hidden), id, options));
}

// Unlike snapCommand, it needs to be told the other part: a missing or null against is an error.
CommandOutcome restOnCommand(const Document& doc, const Json& args) {
  std::string id = stringArg(args, "id");
  std::string against = stringArg(args, "against");
  HiddenSet hidden = hiddenArg(args);
  return fromMateEdit(restOn(doc, placedRawParts(doc, &hidden), id, against));
}

using Command = std::function<CommandOutcome(const Document&, const Json&)>;

// How an argument may be left out: absent, or null.
constexpr int kOptional = 1;
// The two flags are separate bits and can be joined with |. Optional allows the key to be missing
// and nullable allows it to be sent as null, so an argument with both has flags 1 | 2 = 3.
constexpr int kNullable = 2;

// One argument a command reads. Types: "string", "number", "boolean", "object", "frame",
// "string-list", "any", or the allowed texts separated by "|".
struct CommandArg {
  // Plain pointers are enough because the table fills them with string literals, which last as
  // long as the program.
  const char* name;
  const char* type;
  int flags = 0;
};

// The edit, the arguments it reads, and the fields of its result (none: the result is null).
struct CommandEntry {
  Command run;
  std::vector<CommandArg> args;
  std::vector<CommandArg> result = {};
};

// Built on the first call and kept until the program ends, so references into it stay valid. The
// transparent std::less<> lets runCommand look a name up by string_view without making a string.
// Each entry's argument list has to match what its function reads, because runCommand checks calls
// by that list and commandTable publishes it. An argument that is read but not listed would be
// neither checked nor published.
const std::map<std::string, CommandEntry, std::less<>>& commands() {
  static const std::map<std::string, CommandEntry, std::less<>> table = {
      {"rename",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{d->withField("name", stringArg(a, "name")), nullptr};
        },
        {{"name", "string"}}}},
      {"setMaterial",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{mergeInto(d, "material", arg(a, "patch")), nullptr};
        },
        {{"patch", "object"}}}},
      {"setFit",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{mergeInto(d, "fit", arg(a, "patch")), nullptr};
        },
        {{"patch", "object"}}}},
      {"setDocumentField",
       {[](const Document& d, const Json& a) {
          std::string key = stringArg(a, "key");
          if (!kDocumentFields.count(key))
            throw DocumentError("el campo " + key + " no se cambia así");
          const Json* value = member(a, "value");
          // A missing value and a null both remove the field. Other values are stored as they
          // come, so false or 0 sets the field instead of clearing it.
          return CommandOutcome{
              value && !value->is_null() ? d->withField(key, *value) : d->withoutField(key),
              nullptr};
        },
        {{"key", "string"}, {"value", "any", kOptional}}}},
      {"addNode",
       {addNodeCommand,
        {{"parentId", "string"},
         {"kind", "group|shape"},
         {"name", "string"},
         {"source", "object", kOptional},
         {"placement", "frame", kOptional}},
        {{"id", "string"}}}},
      {"updateNode",
       {updateNodeFields,
        {{"id", "string"}, {"set", "object", kOptional}, {"unset", "string-list", kOptional}}}},
      {"deleteNode",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{deleteNode(d, stringArg(a, "id")), nullptr};
        },
        {{"id", "string"}}}},
      {"moveNode",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{moveNode(d, stringArg(a, "id"), stringArg(a, "parentId")), nullptr};
        },
        {{"id", "string"}, {"parentId", "string"}}}},
      {"setNodeMaterial",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{setNodeMaterial(d, stringArg(a, "id"), optionalMaterial(a)),
                                nullptr};
        },
        {{"id", "string"}, {"material", "object", kOptional | kNullable}}}},
      {"setPartMaterial",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{
              setPartMaterial(d, stringArg(a, "id"), stringArg(a, "part"), optionalMaterial(a)),
              nullptr};
        },
        {{"id", "string"}, {"part", "string"}, {"material", "object", kOptional | kNullable}}}},
      {"addJoint",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{addJoint(d, arg(a, "joint")), nullptr};
        },
        {{"joint", "object"}}}},
      {"removeJoint",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{removeJoint(d, stringArg(a, "id")), nullptr};
        },
        {{"id", "string"}}}},
      {"updateJoint",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{updateJoint(d, stringArg(a, "id"), arg(a, "fields")), nullptr};
        },
        {{"id", "string"}, {"fields", "object"}}}},
      {"setCrossingFingers",
       {[](const Document& d, const Json& a) {
          std::optional<double> n = optionalNumber(a, "n");
          // runCommand has already refused a missing n, so this catches an n sent as null, which
          // optionalNumber also reads as nothing.
          if (!n) throw DocumentError("falta el dato n");
          return fromJointEdit(setCrossingFingers(d, arg(a, "crossing"), *n));
        },
        {{"crossing", "object"}, {"n", "number"}},
        {{"message", "string"}}}},
      {"resetCrossingFingers",
       {[](const Document& d, const Json& a) {
          return fromJointEdit(resetCrossingFingers(d, arg(a, "crossing")));
        },
        {{"crossing", "object"}},
        {{"message", "string"}}}},
      {"setCrossingMode",
       {[](const Document& d, const Json& a) {
          // runCommand refuses a selected that is present but not a text, so here it is either a
          // text or missing.
          const Json* selected = member(a, "selected");
          return fromJointEdit(setCrossingMode(d, arg(a, "crossing"), stringArg(a, "mode"),
                                               selected && selected->is_string()
                                                   ? std::optional(selected->get<std::string>())
                                                   : std::nullopt,
                                               nowArg(a)));
        },
        {{"crossing", "object"},
         {"mode", "joint|carve|free"},
         {"selected", "string", kOptional},
         {"now", "number", kOptional}},
        {{"message", "string"}}}},
      {"declareCross",
       {[](const Document& d, const Json& a) {
          return fromJointEdit(declareCross(d, stringArg(a, "a"), stringArg(a, "b"), nowArg(a)));
        },
        {{"a", "string"}, {"b", "string"}, {"now", "number", kOptional}},
        {{"message", "string"}}}},
      {"fuseParts",
       {[](const Document& d, const Json& a) {
          // Fusing reads the outlines as they are drawn, joints included.
          const Assembly evaluated = evaluateDocument(d);
          FuseResult r = fuseParts(d, evaluated.parts, stringArg(a, "a"), stringArg(a, "b"));
          // A refused fusion is thrown as an error, with a general text when no reason came back.
          // A refused snap or rest differs: it returns normally with ok false and its message.
          if (!r.ok) throw DocumentError(r.message.empty() ? "no se pueden fusionar" : r.message);
          return CommandOutcome{r.doc, Json{{"keptId", r.keptId}}};
        },
        {{"a", "string"}, {"b", "string"}},
        {{"keptId", "string"}}}},
      {"snapToEdge",
       {snapCommand,
        {{"id", "string"},
         {"against", "string", kOptional | kNullable},
         {"radius", "number", kOptional},
         {"dihedral", "number", kOptional},
         {"strictTie", "boolean", kOptional},
         {"fromAnywhere", "boolean", kOptional},
         {"makeJoint", "boolean", kOptional},
         {"hidden", "string-list", kOptional}},
        {{"ok", "boolean"}, {"message", "string"}}}},
      {"alignOldJoints",
       {[](const Document& d, const Json& a) {
          // The radius is 6 when missing or null. The count goes back to the caller along with the
          // edited document.
          AlignedJoints aligned = alignOldJoints(d, optionalNumber(a, "radius").value_or(6));
          return CommandOutcome{aligned.doc, Json{{"count", aligned.count}}};
        },
        {{"radius", "number", kOptional}},
        {{"count", "number"}}}},
      {"restOn",
       {restOnCommand,
        {{"id", "string"}, {"against", "string"}, {"hidden", "string-list", kOptional}},
        {{"ok", "boolean"}, {"message", "string"}}}},
      {"addHole",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{addHole(d, arg(a, "hole")), nullptr};
        },
        {{"hole", "object"}}}},
      {"removeHole",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{removeHole(d, stringArg(a, "id")), nullptr};
        },
        {{"id", "string"}}}},
      {"updateHole",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{updateHole(d, stringArg(a, "id"), arg(a, "fields")), nullptr};
        },
        {{"id", "string"}, {"fields", "object"}}}},
      {"addLug",
       {[](const Document& d, const Json& a) {
          return CommandOutcome{addLug(d, arg(a, "lug")), nullptr};
        },
        {{"lug", "object"}}}},
      {"pasteBundle",
       {[](const Document& d, const Json& a) {
          PasteResult r = pasteBundle(d, stringArg(a, "parentId"), arg(a, "bundle"));
          return CommandOutcome{r.doc, Json{{"rootId", r.rootId}}};
        },
        {{"parentId", "string"}, {"bundle", "object"}},
        {{"rootId", "string"}}}},
      {"raiseCurvedWall",
       {[](const Document& d, const Json& a) {
          const Json* h = member(a, "height");
          // Unlike optionalNumber, this does not throw on a height of another type: it gives 60,
          // just as a missing height does.
          CurvedWall w = raiseCurvedWall(d, stringArg(a, "sketchId"),
                                         h && h->is_number() ? h->get<double>() : 60);
          return CommandOutcome{w.doc, Json{{"wallId", w.wallId}}};
        },
        {{"sketchId", "string"}, {"height", "number", kOptional}},
        {{"wallId", "string"}}}},
      {"createArcModule",
       {[](const Document& d, const Json& a) {
          MadeModule m = createArcModule(d, stringArg(a, "id"));
          return CommandOutcome{m.doc, Json{{"id", m.id}}};
        },
        {{"id", "string"}},
        {{"id", "string"}}}},
      {"createPathModule",
       {[](const Document& d, const Json& a) {
          // A count left out is passed on as nothing, not as zero, so createPathModule can tell
          // the two apart.
          MadeModule m = createPathModule(d, stringArg(a, "moduleId"), stringArg(a, "guideId"),
                                          false, optionalNumber(a, "count"), figureArg(a));
          return CommandOutcome{m.doc, Json{{"id", m.id}}};
        },
        {{"moduleId", "string"},
         {"guideId", "string"},
         {"count", "number", kOptional},
         {"figure", "number", kOptional}},
        {{"id", "string"}}}},
      {"createPlatesOnPath",
       {[](const Document& d, const Json& a) {
          PlateSize size;
          // A width or height left out is passed as 0, while total stays optional, so a total of 0
          // remains different from no total.
          size.width = optionalNumber(a, "ancho").value_or(0);
          size.height = optionalNumber(a, "alto").value_or(0);
          size.total = optionalNumber(a, "total");
          MadeModule m = createPlatesOnPath(d, stringArg(a, "guideId"), size, figureArg(a));
          return CommandOutcome{m.doc, Json{{"id", m.id}, {"plateId", m.plateId}}};
        },
        {{"guideId", "string"},
         {"ancho", "number", kOptional},
         {"alto", "number", kOptional},
         {"total", "number", kOptional},
         {"figure", "number", kOptional}},
        {{"id", "string"}, {"plateId", "string"}}}},
      {"resizePathPlates",
       {[](const Document& d, const Json& a) {
          // The table requires both sizes to be present, so the fallback to 0 applies only to one
          // sent as null.
          return CommandOutcome{
              resizePathPlates(d, stringArg(a, "id"), optionalNumber(a, "width").value_or(0),
                               optionalNumber(a, "height").value_or(0)),
              nullptr};
        },
        {{"id", "string"}, {"width", "number"}, {"height", "number"}}}},
      {"fitLid",
       {[](const Document& d, const Json& a) {
          LidFit fit = fitLidToBox(d, stringArg(a, "lidId"), stringArg(a, "boxId"));
          // An empty doc is how fitLidToBox reports failure, so it has to be tested before it is
          // dereferenced below. The fallback text serves when no error came with it.
          if (!fit.doc) throw DocumentError(fit.error.value_or("Elegí una tapa."));
          return CommandOutcome{*fit.doc, Json{{"message", fit.aviso}}};
        },
        {{"lidId", "string"}, {"boxId", "string"}},
        {{"message", "string"}}}},
  };
  return table;
}

}  // namespace

// Finds the entry by name, checks the arguments against its list and then runs it. The document
// passed in is const and the edited one comes back in the outcome, so a throw at any step leaves
// the caller with what it had.
CommandOutcome runCommand(const Document& doc, std::string_view name, const Json& args) {
  auto it = commands().find(name);
  if (it == commands().end()) throw DocumentError("orden desconocida: " + std::string(name));
  // Checked before the loop, because the arguments are looked up by key from there on.
  if (!args.is_object()) throw DocumentError("los datos de la orden tienen que ser un objeto");
  // The table says what each command needs, so the page's types and these checks cannot drift.
  for (const CommandArg& a : it->second.args) {
    const Json* value = member(args, a.name);
    if (!value) {
      if (a.flags & kOptional) continue;
      throw DocumentError(std::string("falta el dato ") + a.name);
    }
    // Only arguments of type "string" have their type checked here; those of other types are left
    // to the readers inside each command, such as optionalNumber and optionalFlag. A null passes
    // only with kNullable: snapToEdge accepts a null against, while setCrossingMode refuses a null
    // selected. The string_view makes this a comparison of texts, since == on two char pointers
    // would compare addresses.
    if (std::string_view(a.type) == "string" && !value->is_string() &&
        !(value->is_null() && (a.flags & kNullable))) {
      throw DocumentError(std::string("el dato ") + a.name + " tiene que ser un texto");
    }
  }
  return it->second.run(doc, args);
}

// Writes the table out as JSON, without the functions. Arguments are arrays, so they keep the
// order they are listed in, and the optional and nullable marks appear only when set. The entry
// for addHole becomes {"args": [{"name": "hole", "type": "object"}], "result": null}.
Json commandTable() {
  auto fields = [](const std::vector<CommandArg>& list) {
    Json out = Json::array();
    for (const CommandArg& a : list) {
      Json field{{"name", a.name}, {"type", a.type}};
      if (a.flags & kOptional) field["optional"] = true;
      if (a.flags & kNullable) field["nullable"] = true;
      out.push_back(std::move(field));
    }
    return out;
  };
  Json table = Json::object();
  for (const auto& [name, entry] : commands()) {
    // The null is wrapped in Json because both branches of the conditional need one type.
    table[name] = Json{{"args", fields(entry.args)},
                       {"result", entry.result.empty() ? Json(nullptr) : fields(entry.result)}};
  }
  return table;
}

// Runs a command through the store and turns the outcome into a reply. The edit runs inside
// store.apply, while the result and any failure leave the callback through the locals it captures
// by reference. The callback must therefore finish before this function returns.
Json applyCommand(DocumentStore& store, std::string_view name, const Json& args,
                  const std::optional<std::string>& key, double nowMs) {
  Json result = nullptr;
  std::optional<std::pair<std::string, std::string>> failure;
  bool changed = store.apply(
      [&](const Document& doc) {
        try {
          CommandOutcome outcome = runCommand(doc, name, args);
          result = std::move(outcome.result);
          return outcome.doc;
        } catch (const VarkelError& e) {
          // This handler has to stay ahead of the general one, which would otherwise take any
          // error derived from std::exception and report its class as plain "Error".
          failure = {e.errorClass(), e.what()};
          // The failure is noted and then thrown again, so the store learns that the edit failed
          // and is not handed a document. The reply below is built only if store.apply itself
          // returns.
          throw;
        } catch (const std::exception& e) {
          failure = {"Error", e.what()};
          throw;
        }
      },
      key, nowMs);
  // The revision is read after the edit, so the reply gives the store's number as it stands once
  // the command is done.
  Json reply = Json{{"changed", changed}, {"revision", store.revision()}};
  // A reply carries either errorClass and message or a result, never both. A command without a
  // result still sends the key, with null. A caller should look for errorClass to detect failure,
  // because changed can also be false when a command succeeds and alters nothing.
  if (failure) {
    reply["errorClass"] = failure->first;
    reply["message"] = failure->second;
  } else {
    reply["result"] = std::move(result);
  }
  return reply;
}

}  // namespace varkel
