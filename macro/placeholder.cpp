// Replaced by the macro preprocessor.
