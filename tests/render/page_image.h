// A PNG page that orba-render wrote, read back with cairo: its size and the gray of a pixel.
#pragma once
#include <cairo.h>

#include <string>

namespace orba_test {

class PageImage {
 public:
  explicit PageImage(const std::string& path)
      : s_(cairo_image_surface_create_from_png(path.c_str())) {
    cairo_surface_flush(s_);
  }
  ~PageImage() { cairo_surface_destroy(s_); }
  PageImage(const PageImage&) = delete;
  PageImage& operator=(const PageImage&) = delete;

  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  // 0 black, 255 white.
  int gray(int x, int y) const {
    const unsigned char* p =
        cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_) + x * 4;
    return (p[0] + p[1] + p[2]) / 3;
  }

 private:
  cairo_surface_t* s_;
};

}  // namespace orba_test
