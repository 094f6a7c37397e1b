package org.vetsi;

/**
 * A division by zero in the arithmetic (the library's EZeroDivide,
 * "Floating point division by zero").
 */
public class ZeroDivideException extends ArithmeticException {
  private static final long serialVersionUID = 1L;

  /**
   * An exception with the library's message.
   *
   * @param message the library's text for the error
   */
  public ZeroDivideException(String message) {
    super(message);
  }
}
