// Macro preprocessor.
