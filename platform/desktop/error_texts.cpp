// The system's texts for the last-error codes the model sets.
#include "platform/desktop/error_texts.h"

#include "platform/types.h"

const char* plErrorText(uint32_t code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case PL_ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case PL_ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case PL_ERROR_GEN_FAILURE: return "A device attached to the system is not functioning.";
    case PL_ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case PL_ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case PL_ERROR_NO_DISPLAY: return "No display is available to show a window on.";
    case PL_ERROR_INVALID_WINDOW_HANDLE: return "Invalid window handle.";
    case PL_ERROR_CLASS_NOT_FOUND: return "Cannot find window class.";
    case PL_ERROR_CLASS_ALREADY_EXISTS: return "Class already exists.";
    case PL_ERROR_INVALID_ICON_HANDLE: return "Invalid icon handle.";
    default: return nullptr;
  }
}
