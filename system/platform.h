// The platform interface: files, console, environment, time, shell.
#pragma once

class Platform {
 public:
  virtual ~Platform() = default;
};
