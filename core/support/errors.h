// Named error classes: a class name plus the Spanish message shown to the user.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varkel {

class VarkelError : public std::runtime_error {
 public:
  VarkelError(std::string errorClass, const std::string& message)
      : std::runtime_error(message), errorClass_(std::move(errorClass)) {}
  const std::string& errorClass() const { return errorClass_; }
  std::string message() const { return what(); }

 private:
  std::string errorClass_;
};

#define VARKEL_ERROR_CLASS(Name)                                               \
  class Name : public VarkelError {                                            \
   public:                                                                     \
    explicit Name(const std::string& message) : VarkelError(#Name, message) {} \
  };

VARKEL_ERROR_CLASS(GeometryError)
VARKEL_ERROR_CLASS(DocumentError)
VARKEL_ERROR_CLASS(SolveError)
VARKEL_ERROR_CLASS(SketchError)
VARKEL_ERROR_CLASS(LibraryError)
VARKEL_ERROR_CLASS(JointError)
VARKEL_ERROR_CLASS(AngleError)
VARKEL_ERROR_CLASS(PivotError)
VARKEL_ERROR_CLASS(BoxError)
VARKEL_ERROR_CLASS(SlidingLidError)
VARKEL_ERROR_CLASS(TrayError)
VARKEL_ERROR_CLASS(RackError)
VARKEL_ERROR_CLASS(DrawerRackError)
VARKEL_ERROR_CLASS(HouseError)
VARKEL_ERROR_CLASS(HingeError)
VARKEL_ERROR_CLASS(FlexError)
VARKEL_ERROR_CLASS(FlexBoxError)
VARKEL_ERROR_CLASS(SpineError)
VARKEL_ERROR_CLASS(PrimitiveError)
VARKEL_ERROR_CLASS(RibError)
VARKEL_ERROR_CLASS(WaffleError)
VARKEL_ERROR_CLASS(AxleError)
VARKEL_ERROR_CLASS(PinError)
VARKEL_ERROR_CLASS(TireWheelError)
VARKEL_ERROR_CLASS(ToolpathError)
VARKEL_ERROR_CLASS(SvgPathError)
VARKEL_ERROR_CLASS(SvgImportError)
VARKEL_ERROR_CLASS(DxfImportError)

// A message about one node: «name»: message.
std::string prefixed(std::string_view name, std::string_view message);

// Joins several messages the way a generator reports them in one error: "a; b; c".
std::string joinMessages(const std::vector<std::string>& messages);

}  // namespace varkel
