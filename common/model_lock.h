// Serialises the runs of the driver's tools on one model, so that overlapping runs cannot lose
// each other's changes to the model's files.
#pragma once

// Holds an exclusive advisory lock (flock) on the model's inf folder for its lifetime. A second
// run blocks until the first releases it. No lock file is created; when the folder cannot be
// opened the run goes on unlocked, so that the tool reports the missing file itself.
class ModelLock {
 public:
  explicit ModelLock(const char* pszModelId);
  ~ModelLock();
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;

 private:
  int fd_ = -1;
};
