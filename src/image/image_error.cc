#include "image/image_error.h"

#include <utility>

namespace tamblo {

ImageError::ImageError(std::string file, std::string reason)
    : file_(std::move(file)), reason_(std::move(reason)), what_(file_ + ": " + reason_) {}

}  // namespace tamblo
