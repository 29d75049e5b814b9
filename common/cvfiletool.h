// The settings library, the one include for the driver's tools: each module's contract is in its
// own header.
#pragma once

#include "catalogue.h"             // the settings catalogue and its operations
#include "custom_label.h"          // the custom label identifier and entry
#include "custom_media_list.h"     // the custom label formats the settings tool knows
#include "durable_file.h"          // safe replacement of a file
#include "line_reader.h"           // reading a file's lines
#include "model_lock.h"            // one run at a time on a model's files
#include "models.h"                // the models, their program names and file paths
#include "queries.h"               // read-only queries on the catalogue
#include "report_error.h"          // error messages and trace points
#include "settings_file_reader.h"  // the settings file reader and its line operations
#include "trace_log.h"             // the trace file writer
